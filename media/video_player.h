#pragma once
// Video items: the clip of the next item is built ahead of its turn on the preparation thread,
// taken over and run over the stage when the item comes on, its frames drawn into the video
// rectangle of the window, and its poster picture drawn there once the clip has ended.
//
// Frames: the clip player notes each new frame by posting one message to the video player's own
// message target; on the window thread that message draws the newest frame into the video
// rectangle of the window and presents it. So the player window needs no code for frames.

#include <atomic>
#include <memory>
#include <string>

#include "film/film_item.h"
#include "image/picture_source.h"
#include "media/media_window.h"
#include "platform/clip_player.h"
#include "platform/device_context.h"
#include "platform/rect.h"
#include "platform/surface.h"

inline constexpr uint32_t TIMER_VIDEO = 12;
inline constexpr uint32_t kVideoPollMilliseconds = 500;
// The message the player window answers with DrainEvents.
inline constexpr uint32_t kMessageVideoEvents = 0x1C06;
// Sent to the video player's own target when a new frame is ready.
inline constexpr uint32_t kMessageVideoFrame = 0x1C07;

// One built clip. The event handle is the clip player itself (null when there is none).
struct GraphSet {
  std::unique_ptr<platform::ClipPlayer> pGraph;
  platform::ClipPlayer* hEvent = nullptr;
};

class VideoPlayer {
 public:
  // Pictures are read from pictureFile; empty means the program's own file.
  VideoPlayer(const MediaWindow& owner, const FilmItem* pItem, const platform::Rect& stage,
              std::string pictureFile = {});
  virtual ~VideoPlayer();
  VideoPlayer(const VideoPlayer&) = delete;
  VideoPlayer& operator=(const VideoPlayer&) = delete;

  // Preparation thread, inside the preparation lock: builds the next clip (a failure is shown as
  // "Cannot build DirectShow graph") and decodes the preview picture. 1, or the decode's failure.
  int PrepareVideo(const char* clipPath, int width, int height, const char* previewPath,
                   PictureSource** ppNext);
  // Window thread, inside the preparation lock.
  void StartVideo(const FilmItem* pItem, bool prepared, PictureSource** ppCurrent,
                  PictureSource** ppPrevious);
  void StopVideo(bool atShutdown);
  platform::ClipPlayer* CurrentEventHandle() const { return m_Current.hEvent; }
  void DrainEvents();
  // True until the poster of the clip last started has been painted.
  bool IsClipPlaying() const { return !m_bClipFinished; }
  void PaintVideo(platform::DeviceContext& dc);
  int EraseVideoBackground(platform::DeviceContext& dc);

  const platform::Rect& VideoRect() const { return m_rcVideo; }
  bool NextGraphReady() const { return m_bNextGraphReady; }

  // 0 when the clip was built; ReleaseGraph takes partly built sets.
  static int BuildGraph(const std::string& path, GraphSet* graph);
  static void ReleaseGraph(GraphSet* graph);

 private:
  class FrameTarget : public platform::MessageTarget {
   public:
    explicit FrameTarget(VideoPlayer* player) : m_pPlayer(player) {}
    intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override;

   private:
    VideoPlayer* m_pPlayer;
  };

  void DrawFrame();
  std::string ClipPath() const;

  MediaWindow m_Owner;
  const FilmItem* m_pItem;
  platform::Rect m_rcStage;
  platform::Rect m_rcVideo;
  platform::Rect m_rcClip{0, 0, 1, 1};
  GraphSet m_Next;
  GraphSet m_Current;
  platform::DeviceContext m_MemoryDC;
  std::unique_ptr<platform::Surface> m_pMemoryBitmap;
  PictureSource m_PosterPicture;
  PictureSource m_PreviewPicture;
  PictureSource* m_pPaintPicture = nullptr;
  bool m_bRepaintPending = false;
  bool m_bClipFinished = false;
  bool m_bNextGraphReady = false;
  FrameTarget m_FrameTarget{this};
  std::shared_ptr<std::atomic<bool>> m_pFramePosted = std::make_shared<std::atomic<bool>>(false);
  platform::Surface m_Frame;
};
