/*
 * Plays one clip at a time while the next may already be waiting. PrepareVideo fills m_Next;
 * StartVideo moves it into m_Current, or builds straight into m_Current when nothing was prepared.
 * While the clip runs, its streaming thread posts messages to m_FrameTarget, which call DrawFrame.
 * DrainEvents notices the end and sets m_bRepaintPending, which holds back further frames and lets
 * PaintVideo draw the poster and mark the clip finished. PrepareVideo and StartVideo share m_Next
 * and the preview picture across threads, so both rely on the caller's preparation lock.
 */
#include "media/video_player.h"

#include "media/decode_picture.h"
#include "media/fit_rect.h"
#include "media/stretch_surface.h"
#include "platform/bitmap_info.h"
#include "platform/blit.h"
#include "platform/dib_section.h"
#include "platform/message_box.h"
#include "platform/module_path.h"

namespace {

constexpr const char* kCannotBuild = "Cannot build DirectShow graph";

std::string PictureFile(const std::string& given) {
  return given.empty() ? platform::GetModuleFileName() : given;
}

}  // namespace

VideoPlayer::VideoPlayer(const MediaWindow& owner, const FilmItem* pItem,
                         const platform::Rect& stage, std::string pictureFile)
    : m_Owner(owner),
      m_pItem(pItem),
      m_rcStage(stage),
      m_pMemoryBitmap(platform::CreateCompatibleBitmap(1, 1)),
      m_PosterPicture(PictureFile(pictureFile)),
      m_PreviewPicture(PictureFile(pictureFile)) {
  // The one-pixel bitmap gives the memory context a surface to hold until PaintVideo selects a
  // poster.
  m_MemoryDC.SelectObject(m_pMemoryBitmap.get());
}

VideoPlayer::~VideoPlayer() {
  // A clip still built would go on calling back into this object.
  ReleaseGraph(&m_Current);
  ReleaseGraph(&m_Next);
  // Messages already posted name m_FrameTarget, which dies with this object. The clips go first,
  // so that no streaming thread posts another after this.
  if (m_Owner.pQueue) m_Owner.pQueue->Forget(&m_FrameTarget);
  m_PosterPicture.Release();
  m_PreviewPicture.Release();
  m_PosterPicture.Close();
  m_PreviewPicture.Close();
}

int VideoPlayer::BuildGraph(const std::string& path, GraphSet* graph) {
  const int result = platform::BuildClipPlayer(path, &graph->pGraph);
  // hEvent borrows the pointer that pGraph owns, so the two are set together here and cleared
  // together in ReleaseGraph.
  graph->hEvent = graph->pGraph.get();
  return result;
}

void VideoPlayer::ReleaseGraph(GraphSet* graph) {
  // Dropping the clip stops it and its streaming threads; no pause is needed before.
  graph->hEvent = nullptr;
  graph->pGraph.reset();
}

// A failed clip build neither stops the preview nor changes the result. It shows in
// m_bNextGraphReady and later as an empty m_Next, which StartVideo checks for.
int VideoPlayer::PrepareVideo(const char* clipPath, int width, int height, const char* previewPath,
                              PictureSource** ppNext) {
  // A null path becomes an empty one, because a std::string must not be made from a null pointer.
  if (BuildGraph(clipPath ? clipPath : "", &m_Next) != 0) {
    ReleaseGraph(&m_Next);
    m_bNextGraphReady = false;
    platform::MessageBox(kCannotBuild);
  } else {
    m_bNextGraphReady = true;
  }
  m_PreviewPicture.Release();
  const int result = DecodePicture(m_PreviewPicture, previewPath);
  if (result != 1) {
    if (ppNext) *ppNext = nullptr;
    return result;
  }
  // The clip's size comes from the caller: m_pItem changes only in StartVideo and so does not yet
  // name the item being prepared.
  const platform::Rect fitted = FitRect({0, 0, width, height}, m_rcStage);
  m_PreviewPicture.SetDisplaySize(fitted.Width(), fitted.Height());
  if (ppNext) *ppNext = &m_PreviewPicture;
  return 1;
}

std::string VideoPlayer::ClipPath() const {
  const std::string& dir = m_pItem->m_strMediaDir;
  // This return also guards dir.back(), which is undefined on an empty string. Otherwise "clips"
  // and "a.avi" give "clips/a.avi", and a directory that already ends in a slash or backslash gets
  // no second one.
  if (dir.empty()) return m_pItem->m_strMediaPath;
  const char last = dir.back();
  return last == '\\' || last == '/' ? dir + m_pItem->m_strMediaPath
                                     : dir + "/" + m_pItem->m_strMediaPath;
}

// The out pointers are written only when both are given and a clip is there to run; after a failed
// build the caller's values stay as they were.
void VideoPlayer::StartVideo(const FilmItem* pItem, bool prepared, PictureSource** ppCurrent,
                             PictureSource** ppPrevious) {
  m_pItem = pItem;
  m_bNextGraphReady = false;
  if (prepared) {
    ReleaseGraph(&m_Current);
    m_Current = std::move(m_Next);
    // Moving the set empties its unique_ptr but merely copies the raw pointer, so without this
    // line m_Next would still name the clip that m_Current now owns.
    m_Next.hEvent = nullptr;
    // Its build failed on the preparation thread, which has said so.
    if (!m_Current.pGraph) return;
  }
  const std::string path = ClipPath();
  m_rcClip = {0, 0, m_pItem->m_iWidth, m_pItem->m_iHeight};
  m_rcVideo = FitRect(m_rcClip, m_rcStage);
  if (!prepared && BuildGraph(path, &m_Current) != 0) {
    ReleaseGraph(&m_Next);
    platform::MessageBox(kCannotBuild);
    return;
  }
  platform::ClipPlayer& clip = *m_Current.pGraph;
  clip.PauseUntilReady();
  clip.PlaceVideo(m_rcVideo);
  platform::MessageQueue* queue = m_Owner.pQueue;
  platform::MessageTarget* target = &m_FrameTarget;
  std::shared_ptr<std::atomic<bool>> posted = m_pFramePosted;
  // The callback runs on a streaming thread, so it captures copies instead of this and reads no
  // member of the player. The shared flag lets one message stand for several frames: if three
  // arrive before the window thread reacts, the first posts and the other two find the flag set.
  clip.SetFrameReady([queue, target, posted] {
    if (queue && !posted->exchange(true)) queue->Post(target, kMessageVideoFrame);
  });
  DrawFrame();  // the first frame, ready since the pause
  clip.Run();
  m_bClipFinished = false;
  if (ppCurrent && ppPrevious) {
    *ppPrevious = &m_PreviewPicture;
    m_PosterPicture.Release();
    if (DecodePicture(m_PosterPicture, m_pItem->m_strPosterPath.c_str()) == 1) {
      // The poster takes the fitted size of the video, so that it covers the area the frames were
      // drawn in.
      m_PosterPicture.SetDisplaySize(m_rcVideo.Width(), m_rcVideo.Height());
      m_pPaintPicture = &m_PosterPicture;
      *ppCurrent = &m_PosterPicture;
    } else {
      // With no picture to paint, PaintVideo skips the drawing but still marks the clip finished.
      m_pPaintPicture = nullptr;
      *ppCurrent = nullptr;
    }
  }
}

void VideoPlayer::StopVideo(bool atShutdown) {
  ReleaseGraph(&m_Current);
  // Between items a prepared clip has to survive this call, since StartVideo is about to take it
  // over; at shutdown nothing will.
  if (atShutdown && m_bNextGraphReady) ReleaseGraph(&m_Next);
}

intptr_t VideoPlayer::FrameTarget::HandleMessage(uint32_t message, uintptr_t, intptr_t) {
  if (message == kMessageVideoFrame) {
    // The flag is cleared before the frame is taken. A frame that arrives during DrawFrame then
    // posts a new message; clearing it afterwards could swallow that notice and leave the frame
    // undrawn.
    m_pPlayer->m_pFramePosted->store(false);
    m_pPlayer->DrawFrame();
  }
  return 0;
}

void VideoPlayer::DrawFrame() {
  // While the poster waits to be painted, a late frame is left untaken so that it does not draw
  // over the ended clip.
  if (!m_Current.pGraph || m_bRepaintPending || m_Owner.pDC == nullptr) return;
  if (!m_Current.pGraph->TakeFrame(&m_Frame)) return;
  StretchSurface(*m_Owner.pDC, m_rcVideo, &m_Frame, {0, 0, m_Frame.Width(), m_Frame.Height()});
  m_Owner.pDC->PresentNow();
}

void VideoPlayer::DrainEvents() {
  if (!m_Current.pGraph) return;
  platform::ClipEvent event;
  // The clip is tested again on each turn, so the loop ends if the calls to m_Owner below lead to
  // its release.
  while (m_Current.pGraph && m_Current.pGraph->GetEvent(&event)) {
    if (event == platform::ClipEvent::kComplete || event == platform::ClipEvent::kUserAbort) {
      // This must be set before the window is asked to repaint, because PaintVideo returns at once
      // without it.
      m_bRepaintPending = true;
      m_Owner.Invalidate(true);
      m_Owner.Update();
    }
  }
}

void VideoPlayer::PaintVideo(platform::DeviceContext& dc) {
  if (!m_bRepaintPending) return;
  if (m_pPaintPicture) {
    std::unique_ptr<platform::Surface> bitmap = m_pPaintPicture->MakeBitmap();
    if (bitmap) {
      // The new bitmap is selected before the move below frees the old one, so the context is not
      // left holding a destroyed surface.
      m_MemoryDC.SelectObject(bitmap.get());
      m_pMemoryBitmap = std::move(bitmap);
    }
    // The poster is drawn from the clip's stated size; a poster of another size is drawn whole
    // instead, since a source beyond its bitmap would draw nothing.
    platform::Rect from = m_rcClip;
    // For a clip of 640 x 480 and a poster of 320 x 240, the source becomes the poster's full 320
    // x 240, stretched over the video rectangle.
    if (m_pMemoryBitmap &&
        (from.Width() > m_pMemoryBitmap->Width() || from.Height() > m_pMemoryBitmap->Height()))
      from = {0, 0, m_pMemoryBitmap->Width(), m_pMemoryBitmap->Height()};
    StretchSurface(dc, m_rcVideo, m_pMemoryBitmap.get(), from);
    m_pPaintPicture = nullptr;
  }
  // Both flags change even when no poster was drawn, so IsClipPlaying turns false either way.
  m_bRepaintPending = false;
  m_bClipFinished = true;
}

int VideoPlayer::EraseVideoBackground(platform::DeviceContext& dc) {
  const platform::Rect w = m_Owner.WindowRect();
  m_rcVideo = FitRect(m_rcClip, m_rcStage);
  const platform::Rect& v = m_rcVideo;
  using platform::RasterOp;
  // Black everywhere but the video rectangle, which keeps what it shows.
  platform::PatBlt(dc, w.left, w.top, w.Width(), v.top - w.top, RasterOp::kBlackness);
  // The upper and lower strips span the whole window and the side strips only the video's height,
  // so the four do not overlap. A strip without width or height is harmless, as PatBlt then fills
  // nothing.
  platform::PatBlt(dc, w.left, v.bottom, w.Width(), w.bottom - v.bottom, RasterOp::kBlackness);
  platform::PatBlt(dc, w.left, v.top, v.left - w.left, v.Height(), RasterOp::kBlackness);
  platform::PatBlt(dc, v.right, v.top, w.right - v.right, v.Height(), RasterOp::kBlackness);
  return 1;
}
