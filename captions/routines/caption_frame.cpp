/*
 * Gives the caption routines their shared drawing and motion steps. A routine passes its call
 * through IsDrawableFrame first, because the other functions read the block's pointers unchecked.
 * It then builds a CaptionFrame, which keeps the font selected while it lives, and draws each
 * glyph through Draw or DrawInPlace, both ending in DrawGlyph. BoxOf, EntryPoint and EasedProgress
 * supply the place, start and pace of a movement.
 */
#include "captions/routines/caption_frame.h"

#include "effects/effect_phase.h"
#include "film/caption_layout.h"
#include "platform/font_cache.h"
#include "platform/text_out.h"

using namespace caption_math;

int32_t DrawGlyph(platform::DeviceContext& dc, int32_t x, int32_t y, uint16_t code, uint32_t color,
                  int32_t shadow) {
  char bytes[2];
  int count = 1;
  if (code < 256) {
    bytes[0] = static_cast<char>(code);
  } else {
    bytes[0] = static_cast<char>(code / 256);
    bytes[1] = static_cast<char>(code % 256);
    count = 2;
  }
  if (shadow != 0) {
    dc.SetTextColor(0);
    platform::TextOut(dc, Add(x, 2), Add(y, 2), bytes, count);
  }
  dc.SetTextColor(color);
  platform::TextOut(dc, x, y, bytes, count);
  return 1;
}

// Null glyphs pass when the count is zero or less, since the drawing loops then never read them.
bool IsDrawableFrame(uint32_t phase, const CaptionCallBlock* block) {
  return phase == EFFECT_FRAME && block != nullptr && block->dc != nullptr &&
         block->layout != nullptr && (block->glyphs != nullptr || block->glyphCount <= 0);
}

// The block is kept by reference, so it must outlive the frame.
CaptionFrame::CaptionFrame(const CaptionCallBlock& block) : m_block(block) {
  const CaptionLayoutBlock& layout = *block.layout;
  const platform::LogFont description =
      platform::ReadLogFont(layout.data() + caption_layout::kLogFont);
  if (block.fonts != nullptr) {
    m_pFont = block.fonts->Get(description);
  } else {
    m_pOwnFont = platform::Font::Create(description);
    m_pFont = m_pOwnFont.get();
  }
  m_color = static_cast<uint32_t>(caption_layout::GetInt32(layout, caption_layout::kTextColor));
  m_shadow = caption_layout::GetInt32(layout, caption_layout::kShadow);
  m_pPreviousFont = block.dc->SelectFont(m_pFont);
}

// This body runs before m_pOwnFont is destroyed, so the previous font is selected back before an
// own font is freed.
CaptionFrame::~CaptionFrame() { m_block.dc->SelectFont(m_pPreviousFont); }

void CaptionFrame::Draw(int i, int32_t x, int32_t y) {
  if (m_pFont == nullptr) return;
  DrawGlyph(*m_block.dc, x, y, m_block.glyphs[i].code, m_color, m_shadow);
}

void CaptionFrame::DrawInPlace(int i) {
  const CaptionBox box = BoxOf(m_block);
  Draw(i, Add(box.x, m_block.glyphs[i].x), Add(box.y, m_block.glyphs[i].y));
}

CaptionBox BoxOf(const CaptionCallBlock& block) {
  const CaptionLayoutBlock& layout = *block.layout;
  return CaptionBox{caption_layout::GetInt32(layout, caption_layout::kX),
                    caption_layout::GetInt32(layout, caption_layout::kY),
                    caption_layout::GetInt32(layout, caption_layout::kBlockWidth),
                    caption_layout::GetInt32(layout, caption_layout::kBlockHeight)};
}

// Movement slows evenly to a stop: step 5 of 10 gives 0.5 * 1.5 = 0.75, step 10 gives 1.
double EasedProgress(const CaptionCallBlock& block) {
  const double p = double(block.step) / double(block.stepCount);
  return p * (2 - p);
}

void EntryPoint(const CaptionCallBlock& block, const CaptionBox& box, int32_t* sx, int32_t* sy) {
  *sx = box.x;
  *sy = box.y;
  // The direction is compared whole, not bit by bit, so 65 (1 and 64 together) keeps the block's
  // own place. From the top, a block 40 high starts at y = -40.
  switch (block.direction) {
    case 1:
      *sy = Sub(0, box.h);
      break;
    case 4:
      *sx = block.stageWidth;
      break;
    case 16:
      *sy = block.stageHeight;
      break;
    case 64:
      *sx = Sub(0, box.w);
      break;
    default:
      break;
  }
}
