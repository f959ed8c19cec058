/*
 * Builds and tears down what the film plays with, and routes window messages to it. Create makes
 * the playback objects, starts the preparation thread, and brings on the first item through
 * ShowNext. From then on HandleMessage sends paints to the object that shows the current kind of
 * item, while keys, clicks and timer ticks move the film. The preparation thread calls PrepareItem
 * meanwhile, so GoBackOneItem pauses that thread before it changes the current item, and
 * DestroyWindow joins it before it deletes the objects the thread uses.
 */
#include "player/player_window.h"

#include <cstring>

#include "media/picture_view.h"
#include "media/presentation_launcher.h"
#include "media/sound_player.h"
#include "media/video_player.h"
#include "platform/key_state.h"
#include "platform/message_box.h"
#include "stage/stage_canvas.h"

namespace {
constexpr uint32_t kFirstItemDelayMilliseconds = 500;
constexpr const char* kPlayerTitle = "Quorvanta Brontavel";
}  // namespace

platform::Rect StageRectFor(int screenWidth, int screenHeight) {
  // On a 1920 by 1080 screen this gives left 560 and top 240, so the stage ends at 1360 and 840;
  // on 640 by 480 the corner is -80, -60.
  int left = (screenWidth - kStageWidth) / 2;
  int top = (screenHeight - kStageHeight) / 2;
  return platform::Rect{left, top, left + kStageWidth, top + kStageHeight};
}

PlayerWindow::PlayerWindow(platform::MessageQueue& queue, platform::DesktopWindow& desktop)
    : m_queue(queue), m_desktop(desktop) {}

PlayerWindow::~PlayerWindow() {
  if (m_bCreated) DestroyWindow();
}

// Takes ownership. It has to come before Create, which makes a thread of its own when none was
// given.
void PlayerWindow::SetWorkerThread(std::unique_ptr<PreparationThread> thread) {
  m_pWorkerThread = std::move(thread);
}

int PlayerWindow::Create(platform::MessageTarget* parent, FilmDocument* document, int firstIndex) {
  m_pDocument = document;
  // The current item is set to one before the first to show, because ShowNext moves on from it: 0
  // and 1 both give index 0, and 5 gives 4. The picture kind only fills the place until then.
  int start = firstIndex == 0 ? 1 : firstIndex;
  m_CurrentItem.m_iIndex = start - 1;
  m_CurrentItem.m_iKind = KIND_PICTURE;

  m_pParent = parent;
  m_desktop.BringToFront(this);
  m_desktop.SetTitle(kPlayerTitle);
  m_bCreated = true;
  m_WindowDC = m_desktop.GetDC();
  m_MediaWindow = MediaWindow{this, &m_queue, &m_WindowDC};

  int width = m_desktop.Width();
  int height = m_desktop.Height();
  m_rcStage = StageRectFor(width, height);

  m_pPictureView = new PictureView(m_MediaWindow);
  m_pPictureView->Attach(&m_CurrentItem, m_rcStage);
  m_pVideoPlayer = new VideoPlayer(m_MediaWindow, &m_CurrentItem, m_rcStage);
  m_pPresentation = new PresentationLauncher(m_MediaWindow);
  m_pPresentation->AttachItem(&m_CurrentItem);

  m_pCanvas = new StageCanvas(width, height, kStageWidth, kStageHeight);
  m_pCanvas->ListTransitions(nullptr);
  m_pCanvas->ListCaptionEffects(nullptr);
  {
    platform::DeviceContext dc = m_desktop.GetDC();
    m_pCanvas->CreateBuffers(dc);
  }

  m_pSoundPlayer = new SoundPlayer(m_MediaWindow);

  m_hPreparedEvent = new AutoResetEvent();
  m_bLoop = m_pDocument->GetLoop();
  m_iAdvanceMode = m_pDocument->GetAdvanceMode();
  m_bPrepared = 0;

  // The thread starts only here because PrepareItem uses the picture view, the video player and
  // the presentation launcher, and the thread signals the event made above.
  if (!m_pWorkerThread) m_pWorkerThread = std::make_unique<PreparationThread>(*this);
  m_pWorkerThread->Resume();

  // Reading a key uses up a press noted earlier, so one made before the film began does not
  // interrupt the first transition.
  platform::GetAsyncKeyState(platform::kKeyEscape);
  if (m_iAdvanceMode == ADVANCE_MANUAL) {
    platform::GetAsyncKeyState(platform::kKeyPageUp);
    platform::GetAsyncKeyState(platform::kKeyPageDown);
  }

  // The window comes up black before the first item.
  m_queue.Invalidate(this, true);
  m_queue.Update(this);

  // A timed film stays black until the first tick, 500 ms from now; in any other mode the first
  // item comes on before Create returns.
  if (m_iAdvanceMode == ADVANCE_TIMED) {
    m_queue.SetTimer(this, TIMER_ADVANCE, kFirstItemDelayMilliseconds);
    m_nAdvanceTimer = TIMER_ADVANCE;
  } else {
    ShowNext();
  }
  m_nVideoTimer = 0;
  m_desktop.ShowCursor(false);
  return 1;
}

void PlayerWindow::DestroyWindow() {
  if (!m_bCreated) return;
  if (m_nAdvanceTimer) {
    m_queue.KillTimer(this, TIMER_ADVANCE);
    m_nAdvanceTimer = 0;
  }
  // Undoes the hide at the end of Create. The system counts shows and hides, so the m_bCreated
  // test above also keeps a second call from upsetting the balance.
  m_desktop.ShowCursor(true);
  if (m_CurrentItem.m_iKind == KIND_VIDEO) m_pVideoPlayer->StopVideo(true);
  if (m_bSoundActive) {
    m_pSoundPlayer->StopSound();
    m_bSoundActive = 0;
  }

  // The run flag is cleared before the join, and the join comes before the deletes below, since
  // the thread may still be inside PrepareItem with one of those objects.
  m_bThreadRun = 0;
  if (m_pWorkerThread && !m_pWorkerThread->Join()) {
    platform::MessageBox("Wait failed", "Error");
  }
  m_pWorkerThread.reset();
  delete m_hPreparedEvent;
  m_hPreparedEvent = nullptr;

  if (m_pCanvas) m_pCanvas->ReleaseBuffers();
  delete m_pPictureView;
  m_pPictureView = nullptr;
  delete m_pVideoPlayer;
  m_pVideoPlayer = nullptr;
  delete m_pPresentation;
  m_pPresentation = nullptr;
  delete m_pCanvas;
  m_pCanvas = nullptr;
  delete m_pSoundPlayer;
  m_pSoundPlayer = nullptr;

  if (m_nVideoTimer) m_queue.KillTimer(this, TIMER_VIDEO);
  m_nVideoTimer = 0;
  m_queue.Forget(this);
  // Takes this window off the desktop's stack, so that the one below it becomes the front and gets
  // the keys and clicks.
  m_desktop.Remove(this);
  m_bCreated = false;
}

int PlayerWindow::PrepareItem(const FilmItem& next) {
  // The separator is added only where it is missing: "C:\film" and "a.bmp" give "C:\film\a.bmp",
  // as "C:\film\" does, and an empty directory leaves the media path as it stands.
  std::string path;
  if (next.m_strMediaDir.empty()) {
    path = next.m_strMediaPath;
  } else if (next.m_strMediaDir.back() == '\\') {
    path = next.m_strMediaDir + next.m_strMediaPath;
  } else {
    path = next.m_strMediaDir + "\\" + next.m_strMediaPath;
  }
  // Held for the whole load: every kind gets the address of the same m_pPreparedPicture, so anyone
  // else taking this lock waits until the attempt is over.
  std::lock_guard<std::mutex> lock(m_csPrepare);
  switch (next.m_iKind) {
    case KIND_PICTURE:
      return m_pPictureView->PrepareNext(path.c_str(), next.m_iWidth, next.m_iHeight,
                                         &m_pPreparedPicture);
    case KIND_VIDEO:
      return m_pVideoPlayer->PrepareVideo(path.c_str(), next.m_iWidth, next.m_iHeight,
                                          next.m_strPreviewPath.c_str(), &m_pPreparedPicture);
    case KIND_PRESENTATION:
      return m_pPresentation->PreparePresentation(0, path.c_str(), &m_pPreparedPicture);
    default:
      return 0;
  }
}

intptr_t PlayerWindow::HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) {
  switch (message) {
    case platform::kMessagePaint:
      OnPaint();
      return 0;
    case platform::kMessageEraseBackground: {
      if (m_CurrentItem.m_iKind == KIND_VIDEO && m_pVideoPlayer) {
        return m_pVideoPlayer->EraseVideoBackground(m_WindowDC);
      }
      platform::Surface& surface = m_desktop.BackingSurface();
      // Blackens only the surface in memory; the screen changes when it is next presented.
      std::memset(surface.Bits(), 0, surface.SizeBytes());
      return 1;
    }
    case platform::kMessageKeyDown:
      OnKeyDown(static_cast<int>(wParam));
      return 0;
    case platform::kMessageLeftButtonUp:
      if (m_iAdvanceMode == ADVANCE_MANUAL) ShowNext();
      return 0;
    // The button-up of the first click comes ahead of this message, so in manual mode ShowNext is
    // called before the Escape is posted.
    case platform::kMessageLeftButtonDoubleClick:
      PostEscapeToParent();
      return 0;
    case platform::kMessageTimer:
      OnTimer(static_cast<uint32_t>(wParam));
      return 0;
    case kMessageVideoEvents:
      if (m_pVideoPlayer) m_pVideoPlayer->DrainEvents();
      return 0;
    default:
      return 0;
  }
}

void PlayerWindow::OnPaint() {
  if (m_CurrentItem.m_iKind == KIND_PICTURE) {
    platform::DeviceContext dc = m_desktop.GetDC();
    // A result of 0 from PaintZoom leaves the drawing to the canvas, which puts the stage up
    // instead.
    if (!m_pPictureView || m_pPictureView->PaintZoom(dc) == 0) {
      if (m_pCanvas) m_pCanvas->PresentStage(dc);
    }
    dc.PresentNow();
  } else if (m_CurrentItem.m_iKind == KIND_VIDEO && m_pVideoPlayer) {
    m_pVideoPlayer->PaintVideo(m_WindowDC);
    m_WindowDC.PresentNow();
  } else {
    m_desktop.Presenter().PresentNow();
  }
}

void PlayerWindow::PostEscapeToParent() {
  // Posted rather than called, so that the parent takes it from the queue and not from inside this
  // window's handler.
  if (m_pParent) m_queue.Post(m_pParent, platform::kMessageKeyDown, platform::kKeyEscape, 0);
}

void PlayerWindow::OnKeyDown(int key) {
  switch (key) {
    case platform::kKeyEscape:
      PostEscapeToParent();
      return;
    case platform::kKeyPageDown:
    case platform::kKeyPageUp:
      if (m_iAdvanceMode != ADVANCE_MANUAL) return;
      // The press handled here is not one made during the transition it starts, which it
      // would otherwise interrupt at its first frame.
      platform::GetAsyncKeyState(key);
      if (key == platform::kKeyPageDown) {
        ShowNext();
      } else {
        GoBackOneItem();
      }
      return;
    default:
      if (m_CurrentItem.m_iKind == KIND_PICTURE && m_pPictureView) m_pPictureView->OnKey(key);
      return;
  }
}

void PlayerWindow::GoBackOneItem() {
  // ShowNext moves on by one, so the current item has to become the one two back: from item 5, b
  // is 3 and item 4 comes on. Without looping, item 1 gives -1 and there is nothing to go back to.
  int b = m_CurrentItem.m_iIndex - 2;
  if (!m_bLoop && b < 0) return;
  if (m_pDocument->GetItemCount() == 0) return;
  // The preparation thread ends each attempt, and reaches the end of a film that does not loop,
  // with this event, so the wait always returns.
  if (!m_hPreparedEvent->Wait()) platform::MessageBox("Can't decompress image", "Error");
  // The current item changes only while the thread waits between attempts.
  m_pWorkerThread->Pause();
  if (m_bLoop) {
    // With 5 items, item 1 gives -1 + 5 = 4, so ShowNext brings on item 5; item 2 gives 0 + 5 = 5,
    // from which the film wraps to item 1.
    if (b <= 0) b += m_pDocument->GetItemCount();
    m_CurrentItem = m_pDocument->GetItem(b);
  } else if (b == 0) {
    // Going back from item 2: the same state before the first item that Create sets up.
    m_CurrentItem.m_iIndex = 0;
    m_CurrentItem.m_iKind = KIND_PICTURE;
  } else {
    m_CurrentItem = m_pDocument->GetItem(b);
  }
  // What was prepared followed the old current item. The flag and any signal raised between the
  // wait and the pause are cleared before the thread resumes, so that ShowNext does not take the
  // old preparation for the new one.
  m_bPrepared = 0;
  m_hPreparedEvent->Reset();
  m_pWorkerThread->ResumeAfterPause();
  ShowNext();
}

void PlayerWindow::OnTimer(uint32_t id) {
  if (id == TIMER_ADVANCE) {
    // While a clip plays the timer stays set and asks again at its next tick.
    if (m_CurrentItem.m_iKind == KIND_VIDEO && m_pVideoPlayer->IsClipPlaying()) return;
    ShowNext();
  } else if (id == TIMER_VIDEO) {
    platform::ClipPlayer* handle = m_pVideoPlayer->CurrentEventHandle();
    if (handle == nullptr || !handle->EventSignalled()) return;
    m_pVideoPlayer->DrainEvents();
    // Draining may have handled the clip's end. The timer has then done its work, and in a timed
    // film the next TIMER_ADVANCE tick finds no clip playing and moves on.
    if (!m_pVideoPlayer->IsClipPlaying()) {
      m_queue.KillTimer(this, TIMER_VIDEO);
      m_nVideoTimer = 0;
    }
  }
}
