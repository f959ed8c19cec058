#pragma once
// The full-screen window the film plays on: it owns every playback object, holds the item on the
// stage, and turns keys, clicks and timer ticks into ShowNext. The preparation thread works on the
// same object from its own thread (the members it shares are atomic or guarded by m_csPrepare).

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>

#include "film/film_document.h"
#include "film/film_item.h"
#include "media/media_window.h"
#include "media/video_player.h"
#include "platform/desktop_window.h"
#include "platform/device_context.h"
#include "platform/message_queue.h"
#include "platform/rect.h"
#include "platform/window_messages.h"
#include "player/preparation_thread.h"

class PictureSource;
class PictureView;
class PresentationLauncher;
class SoundPlayer;
class StageCanvas;
class VideoPlayer;

inline constexpr uint32_t TIMER_ADVANCE = 11;
inline constexpr int kStageWidth = 800;
inline constexpr int kStageHeight = 600;

// The stage centred on a screen of that size (negative corners on a screen smaller than it).
platform::Rect StageRectFor(int screenWidth, int screenHeight);

class PlayerWindow final : public platform::MessageTarget {
 public:
  PlayerWindow(platform::MessageQueue& queue, platform::DesktopWindow& desktop);
  ~PlayerWindow() override;
  PlayerWindow(const PlayerWindow&) = delete;
  PlayerWindow& operator=(const PlayerWindow&) = delete;

  // The preparation thread, made suspended; the creation starts it, the teardown deletes it.
  void SetWorkerThread(std::unique_ptr<PreparationThread> thread);

  // Makes the window in front of its parent, its playback objects, and starts the film with the
  // item of that index (1 for 0). 1 on success.
  int Create(platform::MessageTarget* parent, FilmDocument* document, int firstIndex);
  // Teardown: stops timers, media and the preparation thread, deletes the playback objects.
  void DestroyWindow();
  bool IsCreated() const { return m_bCreated; }

  void ShowNext();
  // Called on the window thread when an item's transition starts ("transition"), when its caption
  // step starts on the bare picture ("captions"), and when the item has come on ("shown").
  void SetShownObserver(std::function<void(const char* event, int index)> observer) {
    m_shownObserver = std::move(observer);
  }

  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

  // Shared with the preparation thread.
  FilmItem m_CurrentItem;
  std::atomic<int32_t> m_bThreadRun{1};
  std::atomic<int32_t> m_iNextCount{0};
  std::atomic<int32_t> m_iNowShowing{0};
  FilmDocument* m_pDocument = nullptr;
  PictureView* m_pPictureView = nullptr;
  VideoPlayer* m_pVideoPlayer = nullptr;
  StageCanvas* m_pCanvas = nullptr;
  PresentationLauncher* m_pPresentation = nullptr;
  SoundPlayer* m_pSoundPlayer = nullptr;
  int32_t m_bSoundActive = 0;
  AutoResetEvent* m_hPreparedEvent = nullptr;
  std::atomic<int32_t> m_bPrepared{0};
  std::mutex m_csPrepare;
  PictureSource* m_pShownPicture = nullptr;
  PictureSource* m_pPreviousPicture = nullptr;
  PictureSource* m_pPreparedPicture = nullptr;
  uint32_t m_nAdvanceTimer = 0;
  uint32_t m_nVideoTimer = 0;
  int32_t m_bLoop = 0;
  int32_t m_iAdvanceMode = 0;

  const platform::Rect& StageRect() const { return m_rcStage; }
  // Attempts of the preparation thread on the item after the current one (its own thread).
  int PrepareItem(const FilmItem& next);

 private:
  void OnPaint();
  void OnKeyDown(int key);
  void OnTimer(uint32_t id);
  void GoBackOneItem();
  void PostEscapeToParent();

  platform::MessageQueue& m_queue;
  platform::DesktopWindow& m_desktop;
  platform::MessageTarget* m_pParent = nullptr;
  platform::DeviceContext m_WindowDC;
  MediaWindow m_MediaWindow;
  std::unique_ptr<PreparationThread> m_pWorkerThread;
  platform::Rect m_rcStage;
  // ShowNext's re-entrance counter: the window thread's alone.
  int32_t m_iReentrance = 0;
  bool m_bCreated = false;
  std::function<void(const char* event, int index)> m_shownObserver;
};
