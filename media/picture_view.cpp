/*
 * Moves decoded pictures through three owned slots and shows a zoomed, pannable copy of the
 * current one. PrepareNext fills the next slot, Advance shifts the slots, and the current
 * picture's bitmap is selected into m_PictureDC. A zoom step stretches that bitmap into a new zoom
 * surface, from which panning and repaints copy the view rectangle to the destination rectangle.
 * Attach has to come first: it supplies the item, the stage and window rectangles and the first
 * bitmaps. ShowCurrent resets zoom and pan whenever a picture comes on.
 */
#include "media/picture_view.h"

#include <cstdint>
#include <new>

#include "image/picture_source.h"
#include "media/decode_picture.h"
#include "media/fit_rect.h"
#include "media/stretch_surface.h"
#include "platform/blit.h"
#include "platform/dib_section.h"
#include "platform/key_state.h"
#include "platform/message_box.h"

namespace {

constexpr int kPanStep = 25;
// A zoomed copy counted at 4 bytes a pixel may be doubled while it is at most 16 MiB.
constexpr int64_t kLargestDoubledBytes = int64_t(1) << 24;
// Below the picture's own size, halving goes on while a quarter of the area is this many pixels.
constexpr int64_t kSmallestQuarterArea = 0x4000;

}  // namespace

PictureView::PictureView(const MediaWindow& owner, std::string pictureFile)
    : m_Owner(owner), m_strPictureFile(std::move(pictureFile)) {}

PictureView::~PictureView() {
  Dispose(m_pCurrent);
  Dispose(m_pPrevious);
  Dispose(m_pNext);
}

// A failed allocation gives null instead of an exception; both callers test for it.
PictureSource* PictureView::NewPicture() const {
  return m_strPictureFile.empty() ? new (std::nothrow) PictureSource()
                                  : new (std::nothrow) PictureSource(m_strPictureFile);
}

// Takes the slot by reference and leaves it null, so disposing of the same slot again does
// nothing.
void PictureView::Dispose(PictureSource*& picture) {
  if (picture == nullptr) return;
  picture->Release();
  picture->Close();
  delete picture;
  picture = nullptr;
}

int PictureView::Attach(const FilmItem* pItem, const platform::Rect& stage) {
  m_pItem = pItem;
  m_rcStage = stage;
  // One-pixel bitmaps keep both contexts supplied until a picture or a zoom step brings a real
  // one.
  m_pPictureBitmap = platform::CreateCompatibleBitmap(1, 1);
  m_pZoomBitmap = platform::CreateCompatibleBitmap(1, 1);
  m_PictureDC.SelectObject(m_pPictureBitmap.get());
  m_ZoomDC.SelectObject(m_pZoomBitmap.get());
  // The window's size is read only here; zooming, panning and painting work from this copy.
  m_rcWindow = m_Owner.WindowRect();
  return 1;
}

int PictureView::PrepareNext(const char* path, int width, int height, PictureSource** ppNext) {
  Dispose(m_pNext);
  m_pNext = NewPicture();
  if (m_pNext == nullptr) {
    if (ppNext) *ppNext = nullptr;
    return 0;
  }
  int result = DecodePicture(*m_pNext, path);
  if (result != 1) {
    Dispose(m_pNext);
    if (ppNext) *ppNext = nullptr;
    return result;
  }
  // The item's stated size sets the display size, not the decoded picture: 800 by 400 on a 400 by
  // 400 stage gives 400 by 200.
  platform::Rect fitted = FitRect({0, 0, width, height}, m_rcStage);
  m_pNext->SetDisplaySize(fitted.Width(), fitted.Height());
  // The pointer handed out is borrowed; the slot keeps ownership.
  if (ppNext) *ppNext = m_pNext;
  return 1;
}

void PictureView::SelectPicture(std::unique_ptr<platform::Surface> bitmap) {
  // The new bitmap is selected before the old one is deleted, so the context does not keep a
  // deleted surface.
  m_PictureDC.SelectObject(bitmap.get());
  m_pPictureBitmap = std::move(bitmap);  // the bitmap it replaces is deleted
}

void PictureView::Advance(const FilmItem* pItem, bool prepared, PictureSource** ppCurrent,
                          PictureSource** ppPrevious) {
  m_pItem = pItem;
  // Only the oldest picture is freed. The other two move on by one slot, and next is cleared so
  // that no picture has two owners.
  Dispose(m_pPrevious);
  m_pPrevious = m_pCurrent;
  m_pCurrent = m_pNext;
  m_pNext = nullptr;
  if (prepared) {
    if (ppCurrent) *ppCurrent = m_pCurrent;
    if (ppPrevious) *ppPrevious = m_pPrevious;
    if (m_pCurrent) {
      std::unique_ptr<platform::Surface> bitmap = m_pCurrent->MakeBitmap();
      if (bitmap) SelectPicture(std::move(bitmap));
    }
    ShowCurrent(SHOW_PREPARED, nullptr);
    return;
  }
  // What the preparation thread left in the next slot belongs to another item: the item's own
  // picture is loaded in its place.
  Dispose(m_pCurrent);
  if (ppPrevious) *ppPrevious = m_pPrevious;
  // Cleared beforehand because ShowCurrent does not write ppCurrent when it returns early.
  if (ppCurrent) *ppCurrent = nullptr;
  ShowCurrent(SHOW_RELOAD, ppCurrent);
  platform::MessageBox("Internal Error");
}

// Needs a non-null m_pItem, which ShowCurrent has checked. "D:\film" and "a.bmp" give
// "D:\film\a.bmp".
std::string PictureView::PicturePath() const {
  const std::string& dir = m_pItem->m_strMediaDir;
  if (dir.empty()) return m_pItem->m_strMediaPath;
  return dir.back() == '\\' ? dir + m_pItem->m_strMediaPath : dir + "\\" + m_pItem->m_strMediaPath;
}

// The view is reset before anything can fail, so a failed reload also drops the last zoom.
// SHOW_PREPARED then only asks for a repaint. SHOW_RELOAD decodes the item's file if the current
// slot is empty. False means another mode, no item or no bitmap; after a failed decode the result
// is true and the current picture null.
bool PictureView::ShowCurrent(int mode, PictureSource** ppCurrent) {
  m_iPanX = m_iPanY = 0;
  m_rcView = m_rcWindow;
  m_rcPicture =
      m_pItem ? platform::Rect{0, 0, m_pItem->m_iWidth, m_pItem->m_iHeight} : platform::Rect{};
  // Without an item the picture has no area, and the destination becomes the whole stage.
  m_rcDestination = FitRect(m_rcPicture, m_rcStage);
  m_rcZoomed = m_rcPicture;
  m_bZoomTaken = false;
  if (mode == SHOW_PREPARED) {
    m_Owner.Invalidate(false);
    return true;
  }
  if (mode != SHOW_RELOAD || m_pItem == nullptr) return false;
  const std::string path = PicturePath();
  // Presses made before the reload are not to be taken as new commands afterwards.
  platform::GetAsyncKeyState(platform::kKeyPageUp);
  platform::GetAsyncKeyState(platform::kKeyPageDown);
  if (m_pCurrent == nullptr) {
    m_pCurrent = NewPicture();
    if (m_pCurrent != nullptr && DecodePicture(*m_pCurrent, path.c_str()) != 1) Dispose(m_pCurrent);
  }
  if (m_pCurrent != nullptr) {
    m_pCurrent->SetDisplaySize(m_rcDestination.Width(), m_rcDestination.Height());
    std::unique_ptr<platform::Surface> bitmap = m_pCurrent->MakeBitmap();
    if (!bitmap) {
      m_pCurrent->Release();
      return false;
    }
    SelectPicture(std::move(bitmap));
  }
  if (ppCurrent) *ppCurrent = m_pCurrent;
  if (m_pItem->m_iIndex != 1) m_Owner.Invalidate(false);
  return true;
}

void PictureView::OnKey(int key) {
  // Judged by the picture's own size, not the zoomed one. The window rectangle starts at 0,0, so
  // right and bottom are its width and height.
  const bool larger = m_pItem != nullptr && (m_pItem->m_iWidth > m_rcWindow.right ||
                                             m_pItem->m_iHeight > m_rcWindow.bottom);
  switch (key) {
    case platform::kKeyLeft:
      if (larger) Pan(m_iPanX + kPanStep, m_iPanY);
      break;
    case platform::kKeyUp:
      if (larger) Pan(m_iPanX, m_iPanY + kPanStep);
      break;
    case platform::kKeyRight:
      if (larger) Pan(m_iPanX - kPanStep, m_iPanY);
      break;
    case platform::kKeyDown:
      if (larger) Pan(m_iPanX, m_iPanY - kPanStep);
      break;
    case platform::kKeyAdd:
      ZoomIn();
      break;
    case platform::kKeySubtract:
      ZoomOut();
      break;
    default:
      break;
  }
}

// Moves a view that has left the zoomed copy back to its edge. With a copy 1600 wide and a
// destination from 0 to 800, a view of 825 to 1625 becomes 800 to 1600.
void PictureView::ClampView() {
  platform::Rect& v = m_rcView;
  const platform::Rect& d = m_rcDestination;
  if (v.left < 0) {
    v.left = d.left;
    v.right = d.right;
  }
  if (v.right > m_rcZoomed.right) {
    v.right = m_rcZoomed.right;
    v.left = d.left - d.right + m_rcZoomed.right;
  }
  if (v.top < 0) {
    v.top = d.top;
    v.bottom = d.bottom;
  }
  if (v.bottom > m_rcZoomed.bottom) {
    v.bottom = m_rcZoomed.bottom;
    v.top = d.top - d.bottom + m_rcZoomed.bottom;
  }
}

// The destination gives the size copied; the view gives only the top left corner to copy from.
void PictureView::CopyViewTo(platform::DeviceContext& dc) {
  platform::BitBlt(dc, m_rcDestination.left, m_rcDestination.top, m_rcDestination.Width(),
                   m_rcDestination.Height(), m_ZoomDC, m_rcView.left, m_rcView.top,
                   platform::RasterOp::kSrcCopy);
}

// x and y are absolute offsets, and the view moves against their change: going from 0 to 25 moves
// a left edge at 100 to 75. Since only the difference counts, the offsets may run on while
// ClampView holds the view at an edge.
void PictureView::Pan(int x, int y) {
  const int dx = x - m_iPanX, dy = y - m_iPanY;
  m_iPanX = x;
  m_iPanY = y;
  m_rcView.left -= dx;
  m_rcView.right -= dx;
  m_rcView.top -= dy;
  m_rcView.bottom -= dy;
  ClampView();
  if (m_Owner.pDC == nullptr) return;
  CopyViewTo(*m_Owner.pDC);
  m_Owner.pDC->PresentNow();
}

// Fills the window along an axis where the copy is larger and centres it where it is smaller: 400
// by 300 in an 800 by 600 window lands at 200,150 to 600,450. The first two cases leave m_rcView
// alone, so callers set it beforehand.
void PictureView::PlaceZoomed() {
  const platform::Rect& w = m_rcWindow;
  const int zw = m_rcZoomed.right, zh = m_rcZoomed.bottom;
  if (zw >= w.right && zh >= w.bottom) {
    m_rcDestination = w;
  } else if (zw <= w.right && zh <= w.bottom) {
    const int left = (w.right - zw) / 2, top = (w.bottom - zh) / 2;
    m_rcDestination = {left, top, left + zw, top + zh};
  } else if (zw <= w.right) {
    const int left = (w.right - zw) / 2;
    m_rcDestination = {left, 0, left + zw, w.bottom};
    // The view starts at the margin here, and ClampView later brings it to the copy's edge: 200 to
    // 600 on a copy 400 wide becomes 0 to 400.
    m_rcView = m_rcDestination;
  } else {
    const int top = (w.bottom - zh) / 2;
    m_rcDestination = {0, top, w.right, top + zh};
    m_rcView = m_rcDestination;
  }
}

// Stretches from the picture's own bitmap, not the last zoomed copy, so losses do not add up over
// several steps. The new surface must already be selected in m_ZoomDC.
int PictureView::StretchIntoZoom() {
  // Also when the zoomed copy fits inside the window: a repaint shows the zoom surface, and an
  // undrawn one would show as a black box.
  return StretchSurface(m_ZoomDC, m_rcZoomed, m_pPictureBitmap.get(), m_rcPicture);
}

void PictureView::ZoomIn() {
  const int64_t zw = m_rcZoomed.right, zh = m_rcZoomed.bottom;
  // 2048 by 2048 counts as exactly 16 MiB and may still double; the resulting 4096 by 4096 may
  // not.
  if (zh * zw * 4 > kLargestDoubledBytes) return;
  m_rcZoomed.right = int(zw * 2);
  m_rcZoomed.bottom = int(zh * 2);
  m_rcView = m_rcWindow;
  const platform::Rect savedDestination = m_rcDestination;
  std::unique_ptr<platform::Surface> bitmap =
      platform::CreateCompatibleBitmap(m_rcZoomed.right, m_rcZoomed.bottom);
  if (!bitmap) {
    m_rcZoomed.right /= 2;
    m_rcZoomed.bottom /= 2;
    return;
  }
  m_ZoomDC.SelectObject(bitmap.get());
  PlaceZoomed();
  if (!StretchIntoZoom()) {
    // m_pZoomBitmap still owns the former surface at this point, so a failed stretch can select it
    // again and restore the rectangles.
    m_ZoomDC.SelectObject(m_pZoomBitmap.get());
    m_rcZoomed.right /= 2;
    m_rcZoomed.bottom /= 2;
    m_rcDestination = savedDestination;
  } else {
    m_pZoomBitmap = std::move(bitmap);
    m_bZoomTaken = true;
  }
  m_Owner.Invalidate(false);
}

void PictureView::ZoomOut() {
  const int64_t zw = m_rcZoomed.right, zh = m_rcZoomed.bottom;
  // 256 by 256 has a quarter area of 16384 and is halved; 128 by 128 has 4096 and goes no further,
  // unless the picture itself is narrower than 128.
  if (!((zw * zh) / 4 >= kSmallestQuarterArea || zw > m_rcPicture.right)) return;
  const platform::Rect saved = m_rcZoomed;
  m_rcZoomed.right /= 2;
  m_rcZoomed.bottom /= 2;
  m_rcView = (m_rcZoomed.right < m_rcPicture.right && m_rcZoomed.bottom < m_rcPicture.bottom)
                 ? m_rcPicture
                 : m_rcZoomed;
  std::unique_ptr<platform::Surface> bitmap =
      platform::CreateCompatibleBitmap(m_rcZoomed.right, m_rcZoomed.bottom);
  if (!bitmap) {
    m_rcZoomed = saved;
    return;
  }
  // Selected first, because the move below deletes the surface that was selected until now.
  m_ZoomDC.SelectObject(bitmap.get());
  m_pZoomBitmap = std::move(bitmap);
  PlaceZoomed();
  StretchIntoZoom();
  m_bZoomTaken = true;
  m_Owner.Invalidate(true);
}

int PictureView::PaintZoom(platform::DeviceContext& dc) {
  if (!m_bZoomTaken) return 0;
  // A zoom step may leave the view in window or destination coordinates, so it is brought into the
  // zoomed copy before the copying.
  ClampView();
  const platform::Rect& w = m_rcWindow;
  const platform::Rect& d = m_rcDestination;
  using platform::RasterOp;
  // The upper and lower strips span the window's width, the side strips only the destination's
  // height, so they do not overlap. A destination that fills the window gives strips of no size.
  platform::PatBlt(dc, w.left, w.top, w.Width(), d.top - w.top, RasterOp::kBlackness);
  platform::PatBlt(dc, w.left, d.bottom, w.Width(), w.bottom - d.bottom, RasterOp::kBlackness);
  platform::PatBlt(dc, w.left, d.top, d.left - w.left, d.Height(), RasterOp::kBlackness);
  platform::PatBlt(dc, d.right, d.top, w.right - d.right, d.Height(), RasterOp::kBlackness);
  CopyViewTo(dc);
  return 1;
}
