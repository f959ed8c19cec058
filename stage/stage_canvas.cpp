/*
 * Owns the stage's old, new and frame buffers and the presentation bitmap, and runs catalogue
 * effects over them. A transition goes through BeginTransition, TransitionFrame for each frame and
 * EndTransition; the routine works on the frame buffer, which Present then puts on the window at
 * the stage position. CreateBuffers must succeed first: a null m_pFramePixels marks a canvas
 * without buffers, and Present, BeginTransition and TransitionFrame return early on it.
 */
#include "stage/stage_canvas.h"

#include <cstring>

#include "platform/blit.h"
#include "platform/dib_section.h"

namespace {

platform::BitmapInfoHeader StageBufferHeader(int width, int height) {
  platform::BitmapInfoHeader h;
  h.biWidth = width;
  h.biHeight = height;
  h.biSizeImage = static_cast<uint32_t>(platform::Surface::StrideFor(width)) * uint32_t(height);
  return h;
}

void Clear(platform::Surface& surface) { std::memset(surface.Bits(), 0, surface.SizeBytes()); }

}  // namespace

StageCanvas::StageCanvas(int screenWidth, int screenHeight, int stageWidth, int stageHeight)
    : m_iScreenWidth(screenWidth),
      m_iScreenHeight(screenHeight),
      m_iStageWidth(stageWidth),
      m_iStageHeight(stageHeight) {
  // Both random entries are filled here, ready for the first item; the pixel buffers wait for
  // CreateBuffers.
  m_Catalogue.ChooseRandomEffects();
}

StageCanvas::~StageCanvas() { ReleaseBuffers(); }

// A null list asks only for the count, so the caller can size an array of that many entries and
// call again. Counting comes before the walk because NextEffect stops at the stored count.
int StageCanvas::ListTransitions(EffectInfo* list) {
  int count = m_Catalogue.CountTransitions();
  int position = m_Catalogue.FirstEffect(kEffectTypeTransition);
  if (list == nullptr) return count;
  while (position >= 0) {
    list[position].flags = kEffectInfoName;
    m_Catalogue.GetEffectInfo(position, kEffectTypeTransition, &list[position]);
    position = m_Catalogue.NextEffect(kEffectTypeTransition);
  }
  return count;
}

// Works as ListTransitions does, but on the caption table's own count and cursor, so neither
// listing disturbs the other.
int StageCanvas::ListCaptionEffects(EffectInfo* list) {
  int count = m_Catalogue.CountCaptionEffects();
  int position = m_Catalogue.FirstEffect(kEffectTypeCaption);
  if (list == nullptr) return count;
  while (position >= 0) {
    list[position].flags = kEffectInfoName;
    m_Catalogue.GetEffectInfo(position, kEffectTypeCaption, &list[position]);
    position = m_Catalogue.NextEffect(kEffectTypeCaption);
  }
  return count;
}

int StageCanvas::CreateBuffers(platform::DeviceContext&) {
  // Earlier buffers go first, so a refused size leaves the canvas with none.
  ReleaseBuffers();
  // The routines address a buffer as rows of exactly width * 3 bytes.
  if (m_iStageWidth <= 0 || m_iStageHeight <= 0 || (m_iStageWidth * 3) % 4 != 0) return 0;

  m_pOldBuffer = platform::CreateDibSection(StageBufferHeader(m_iStageWidth, m_iStageHeight));
  m_pNewBuffer = platform::CreateDibSection(StageBufferHeader(m_iStageWidth, m_iStageHeight));

  platform::BitmapInfoHeader& frame = m_FrameHeader.bmiHeader;
  frame = platform::BitmapInfoHeader{};
  frame.biWidth = m_iStageWidth;
  frame.biHeight = m_iStageHeight;
  // Rows of plain width * 3 hold because of the width test above: 800 gives 2400 bytes, a multiple
  // of 4 that needs no DIB row padding, while 1366 gives 4098 and is refused.
  frame.biSizeImage = uint32_t(m_iStageWidth) * uint32_t(m_iStageHeight) * 3;
  frame.biXPelsPerMeter = 100;
  frame.biYPelsPerMeter = 100;
  m_pFrameBuffer = platform::CreateDibSection(frame);

  m_pPresentationBitmap = platform::CreateCompatibleBitmap(m_iStageWidth, m_iStageHeight);
  // All four or none: a partial set is given back, so a non-null m_pFramePixels means that every
  // buffer exists.
  if (!m_pOldBuffer || !m_pNewBuffer || !m_pFrameBuffer || !m_pPresentationBitmap) {
    ReleaseBuffers();
    return 0;
  }
  Clear(*m_pOldBuffer);
  Clear(*m_pNewBuffer);
  m_pOldPixels = m_pOldBuffer->Bits();
  m_pNewPixels = m_pNewBuffer->Bits();
  m_pFramePixels = m_pFrameBuffer->Bits();
  m_pPresentationDC = std::make_unique<platform::DeviceContext>();
  m_pPresentationDC->SelectObject(m_pPresentationBitmap.get());
  platform::PatBlt(*m_pPresentationDC, 0, 0, m_iStageWidth, m_iStageHeight,
                   platform::RasterOp::kBlackness);
  return 1;
}

// Centres the scaled picture: on a stage 800 wide, a display width of 600 starts at x = 100, and
// one of 1000 at -100, hanging over both edges. The target is blackened before the header is read,
// so an unreadable header leaves it black and gives 0.
int StageCanvas::RenderPackedDib(const std::vector<uint8_t>& packed, int displayWidth,
                                 int displayHeight, platform::Surface* target) {
  if (target == nullptr) return 0;
  Clear(*target);
  platform::BitmapInfo info;
  if (!platform::ReadBitmapInfoHeader(packed.data(), packed.size(), &info.bmiHeader)) return 0;
  // The pixels follow the header and the colour table.
  const uint64_t colours = platform::ColorTableEntries(info.bmiHeader);
  // A picture with 256 colours has its pixels at 40 + 256 * 4 = 1064.
  const uint64_t pixelsAt = platform::kBitmapInfoHeaderSize + colours * 4;
  if (pixelsAt > packed.size()) return 0;
  info.bmiColors = packed.data() + platform::kBitmapInfoHeaderSize;
  info.colorCount = static_cast<uint32_t>(colours);

  platform::DeviceContext memory;
  platform::Surface* previous = memory.SelectObject(target);
  memory.SetStretchBltMode(platform::StretchMode::kColorOnColor);
  int drawn = platform::StretchDIBits(
      memory, (m_iStageWidth - displayWidth) / 2, (m_iStageHeight - displayHeight) / 2,
      displayWidth, displayHeight, 0, 0, info.bmiHeader.biWidth, info.bmiHeader.biHeight,
      packed.data() + pixelsAt, packed.size() - pixelsAt, info);
  memory.SelectObject(previous);
  return drawn;
}

void StageCanvas::Present(platform::DeviceContext& dc, int x, int y, PresentSource source) {
  if (m_pFramePixels == nullptr) return;
  if (source == PresentSource::kFrameBuffer) {
    platform::StretchDIBits(dc, x, y, m_iStageWidth, m_iStageHeight, 0, 0, m_iStageWidth,
                            m_iStageHeight, m_pFramePixels, m_FrameHeader.bmiHeader.biSizeImage,
                            m_FrameHeader);
  } else {
    platform::BitBlt(dc, x, y, m_iStageWidth, m_iStageHeight, *m_pPresentationDC, 0, 0,
                     platform::RasterOp::kSrcCopy);
  }
}

void StageCanvas::PresentStage(platform::DeviceContext& dc) {
  Present(dc, StageX(), StageY(), PresentSource::kPresentation);
}

EffectCallBlock StageCanvas::Block(int i, int n) const {
  EffectCallBlock block;
  block.oldPixels = m_pOldPixels;
  block.newPixels = m_pNewPixels;
  block.framePixels = m_pFramePixels;
  block.width = m_iStageWidth;
  block.height = m_iStageHeight;
  block.frame = i;
  block.frames = n;
  return block;
}

int StageCanvas::BeginTransition(int t) {
  // Without buffers the routines would get null pixels: no bracket at all then.
  if (t < 0 || t >= kTransitionCount || m_pFramePixels == nullptr) return 0;
  // Begin gets a fixed frame 0 of 100, not the item's frame count, which TransitionFrame passes
  // on. The routine's own result is dropped: 1 means only that number and buffers passed the test
  // above.
  EffectCallBlock block = Block(0, 100);
  m_Catalogue.CallTransition(t, EFFECT_BEGIN, &block);
  return 1;
}

void StageCanvas::TransitionFrame(int t, platform::DeviceContext& dc, int i, int n) {
  if (m_pFramePixels == nullptr) return;
  if (t < 0 || t >= kTransitionCount || n < 1) {
    // No effect to run (or one that would divide by the frame count): the coming picture.
    std::memcpy(m_pFramePixels, m_pNewPixels, m_pFrameBuffer->SizeBytes());
  } else {
    EffectCallBlock block = Block(i, n);
    m_Catalogue.CallTransition(t, EFFECT_FRAME, &block);
  }
  Present(dc, StageX(), StageY(), PresentSource::kFrameBuffer);
  dc.PresentFrame();
}

// Buffers are not tested here: the End must reach the catalogue to clear the active word, or the
// next Begin of this effect would be refused.
int StageCanvas::EndTransition(int t) {
  if (t < 0 || t >= kTransitionCount) return 0;
  m_Catalogue.CallTransition(t, EFFECT_END, nullptr);
  return 1;
}

int StageCanvas::ReleaseBuffers() {
  m_pOldBuffer.reset();
  m_pOldPixels = nullptr;
  m_pNewBuffer.reset();
  m_pNewPixels = nullptr;
  m_pFrameBuffer.reset();
  m_pFramePixels = nullptr;
  // The device context goes before the bitmap that is selected into it.
  m_pPresentationDC.reset();
  m_pPresentationBitmap.reset();
  return 1;
}
