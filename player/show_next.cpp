// The sequencer: brings the item after the current one onto the stage.
#include <algorithm>
#include <cstdio>

#include "media/picture_view.h"
#include "media/presentation_launcher.h"
#include "media/sound_player.h"
#include "media/video_player.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "player/player_window.h"
#include "stage/play_captions.h"
#include "stage/play_transition.h"
#include "stage/stage_canvas.h"

void PlayerWindow::ShowNext() {
  if (m_iReentrance == 1) platform::MessageBox("Re-entrance", "Error");
  ++m_iReentrance;

  // A film that unpacking left empty keeps its black stage until Escape.
  if (m_pDocument->GetItemCount() == 0) {
    --m_iReentrance;
    return;
  }

  FilmItem next = m_pDocument->GetItem(m_CurrentItem.m_iIndex + 1);
  if (next.m_iIndex == -1) {
    if (!m_bLoop) {
      --m_iReentrance;
      PostEscapeToParent();
      return;
    }
    next = m_pDocument->GetItem(1);
  }

  if (m_CurrentItem.m_iKind == KIND_VIDEO) m_pVideoPlayer->StopVideo(false);

  if (!m_hPreparedEvent->Wait()) platform::MessageBox("Can't decompress image", "Error");
  m_iNowShowing = next.m_iIndex;
  if (m_nAdvanceTimer) {
    m_queue.KillTimer(this, TIMER_ADVANCE);
    m_nAdvanceTimer = 0;
  }
  m_pWorkerThread->Pause();

  platform::DeviceContext dc = m_desktop.GetDC();
  bool pictureCame = m_pPreparedPicture != nullptr;
  if (m_shownObserver) m_shownObserver("transition", next.m_iIndex);
  int result =
      PlayTransition(m_pCanvas, dc, m_pShownPicture, m_pPreparedPicture, next.m_iTransitionId,
                     next.m_iTransitionSteps, m_CurrentItem.m_iKind, m_iAdvanceMode);
  m_CurrentItem = next;

  switch (m_CurrentItem.m_iSoundMode) {
    case SOUND_STOP:
      if (m_bSoundActive) {
        m_pSoundPlayer->StopSound();
        m_bSoundActive = 0;
      }
      break;
    case SOUND_CD_TRACK:
    case SOUND_FILE:
      if (!m_CurrentItem.m_strSoundPath.empty()) {
        m_pSoundPlayer->StartSound(m_CurrentItem.m_strSoundPath.c_str());
        m_bSoundActive = 1;
      }
      break;
    default:
      break;
  }

  {
    std::lock_guard<std::mutex> lock(m_csPrepare);
    switch (m_CurrentItem.m_iKind) {
      case KIND_PICTURE: {
        bool prepared = m_iNextCount == m_iNowShowing;
        if (!prepared) {
          char text[96];
          std::snprintf(text, sizeof text, "m_iNextCount = %d, m_iNowShowing = %d\n",
                        m_iNextCount.load(), m_iNowShowing.load());
          platform::MessageBox(text, "Error");
        }
        m_pPictureView->Advance(&m_CurrentItem, prepared, &m_pShownPicture, &m_pPreviousPicture);
        break;
      }
      case KIND_VIDEO:
        m_pVideoPlayer->StartVideo(&m_CurrentItem, m_iNextCount == m_iNowShowing, &m_pShownPicture,
                                   &m_pPreviousPicture);
        m_queue.SetTimer(this, TIMER_VIDEO, kVideoPollMilliseconds);
        m_nVideoTimer = TIMER_VIDEO;
        break;
      case KIND_PRESENTATION:
        m_pPresentation->ShowPresentation(&m_CurrentItem, 1, &m_pShownPicture, &m_pPreviousPicture);
        break;
      default:
        break;
    }
  }

  if (m_CurrentItem.m_iKind == KIND_PICTURE && m_pCanvas) {
    if (result == 1 && !m_CurrentItem.m_pCaptions.empty()) {
      if (m_shownObserver) m_shownObserver("captions", m_CurrentItem.m_iIndex);
      PlayCaptions(*m_pCanvas, dc, m_CurrentItem.m_pCaptions, m_pShownPicture, m_iAdvanceMode);
    } else if (pictureCame) {
      // No caption step to compose the stage: it is the bare picture, which later paints show
      // (without captions every step would show it again, only holding the film up).
      m_pCanvas->RestoreFrame();
      m_pCanvas->PresentStage(dc);
      dc.PresentNow();
    }
  }

  if (m_shownObserver) m_shownObserver("shown", m_CurrentItem.m_iIndex);

  m_bPrepared = 0;
  // Signals of attempts made before the pause belong to the item that just came on.
  m_hPreparedEvent->Reset();
  m_pWorkerThread->ResumeAfterPause();

  if (m_iAdvanceMode == ADVANCE_TIMED) {
    // A duration beyond what a timer can hold waits as long as one can.
    int32_t seconds = std::clamp<int32_t>(m_CurrentItem.m_iDuration, 0, 4000000);
    m_queue.SetTimer(this, TIMER_ADVANCE, static_cast<uint32_t>(seconds) * 1000u);
    m_nAdvanceTimer = TIMER_ADVANCE;
  }
  --m_iReentrance;
}
