// The canvas operations that take pictures: each asks the picture for a packed copy of its pixels.
#include "image/picture_source.h"
#include "platform/blit.h"
#include "stage/stage_canvas.h"

// Fills the old and new buffers that a transition works from. RenderPicture takes a packed copy of
// a picture's pixels and leaves the drawing to RenderPackedDib. PrepareFromScreen takes the old
// side from the presentation bitmap, PreparePair from a second picture.
int StageCanvas::RenderPicture(platform::DeviceContext&, const PictureSource& picture,
                               int displayWidth, int displayHeight, platform::Surface* target) {
  return RenderPackedDib(picture.CopyPackedDib(), displayWidth, displayHeight, target);
}

int StageCanvas::PrepareFromScreen(platform::DeviceContext& dc, const PictureSource& picture) {
  if (m_pOldBuffer == nullptr) return 0;
  platform::DeviceContext memory;
  platform::Surface* previous = memory.SelectObject(m_pOldBuffer.get());
  platform::BitBlt(memory, 0, 0, m_iStageWidth, m_iStageHeight, *m_pPresentationDC, 0, 0,
                   platform::RasterOp::kSrcCopy);
  // Puts the earlier surface back, so that the old buffer is no longer selected when the local
  // context goes.
  memory.SelectObject(previous);
  return RenderPicture(dc, picture, picture.GetWidth(), picture.GetHeight(), m_pNewBuffer.get());
}

int StageCanvas::PreparePair(platform::DeviceContext& dc, const PictureSource& oldPicture,
                             const PictureSource& newPicture) {
  int oldDrawn = RenderPicture(dc, oldPicture, oldPicture.GetWidth(), oldPicture.GetHeight(),
                               m_pOldBuffer.get());
  // Drawn even if the old picture failed; joining the two calls with && would leave earlier pixels
  // in the new buffer.
  int newDrawn = RenderPicture(dc, newPicture, newPicture.GetWidth(), newPicture.GetHeight(),
                               m_pNewBuffer.get());
  return oldDrawn && newDrawn;
}
