/*
 * Turns a caption's text into glyph positions in one pass, then shifts the lines sideways once the
 * widest is known. The first pass measures each character and keeps a running baseline and line
 * width, storing the width of a line when it is above zero. Each glyph carries the index by which
 * the second pass looks that width up. Positions stay relative to the block, so the drawing
 * routines add its origin.
 */
#include "captions/layout_caption.h"

#include <algorithm>
#include <array>
#include <memory>

#include "captions/caption_arithmetic.h"
#include "platform/font.h"
#include "platform/font_cache.h"

using namespace caption_math;

int LayoutCaption(const CaptionLayoutBlock& layout, std::string_view text, Glyph* glyphs,
                  CaptionLayoutBlock* sizeInto, platform::FontCache* fonts) {
  const platform::LogFont description =
      platform::ReadLogFont(layout.data() + caption_layout::kLogFont);
  std::unique_ptr<platform::Font> own;
  platform::Font* font = fonts ? fonts->Get(description) : nullptr;
  // When a given cache yields no font, none is made here: metrics and extents stay empty, yet
  // glyphs are still written and counted.
  if (font == nullptr && fonts == nullptr) {
    own = platform::Font::Create(description);
    font = own.get();
  }
  const platform::TextMetrics metrics = font ? font->Metrics() : platform::TextMetrics{};
  const int32_t spacing = caption_layout::GetInt32(layout, caption_layout::kLineSpacing);
  const int32_t align = caption_layout::GetInt32(layout, caption_layout::kAlign);

  // A stored text holds at most 256 bytes; each byte makes at most one glyph and one line.
  text = text.substr(0, kMaxCaptionGlyphs);
  std::array<int32_t, kMaxCaptionGlyphs> lineWidths{};
  int32_t y = metrics.tmAscent;
  int32_t lineWidth = 0;
  int lineCount = 0;
  int count = 0;
  auto byteAt = [&](std::size_t i) { return static_cast<uint8_t>(text[i]); };
  for (std::size_t i = 0; i < text.size();) {
    if (byteAt(i) == '\r' && i + 1 < text.size() && byteAt(i + 1) == '\n') {
      if (lineWidth > 0) lineWidths[lineCount++] = lineWidth;
      // Spacing is a percentage of the font height: height 20 with spacing 150 lowers the baseline
      // by 30. An empty line lowers it too.
      y = Add(y, Div(Mul(spacing, metrics.tmHeight), 100));
      lineWidth = 0;
      i += 2;
      continue;
    }
    uint16_t code = byteAt(i);
    // A lead byte as the last byte stands alone.
    if (font && font->IsLeadByte(byteAt(i)) && i + 1 < text.size()) {
      // Lead byte 0x81 and trail byte 0x40 make 0x8140, which DrawGlyph splits again.
      code = static_cast<uint16_t>(code << 8 | byteAt(i + 1));
      i += 2;
    } else {
      i += 1;
    }
    const platform::TextExtent extent = font ? font->CharacterExtent(code) : platform::TextExtent{};
    glyphs[count] =
        Glyph{code, static_cast<uint16_t>(lineCount), lineWidth, y, extent.cx, extent.cy};
    ++count;
    lineWidth = Add(lineWidth, extent.cx);
  }
  if (lineWidth > 0) lineWidths[lineCount++] = lineWidth;

  int32_t blockWidth = 0;
  for (int line = 0; line < lineCount; ++line) blockWidth = std::max(blockWidth, lineWidths[line]);
  const int32_t blockHeight = Add(metrics.tmDescent, y);

  if (align != caption_layout::kAlignLeft) {
    for (int g = 0; g < count; ++g) {
      // A line that ended with zero width (characters of no advance) has no stored width.
      const int line = glyphs[g].line;
      const int32_t width = line < lineCount ? lineWidths[line] : 0;
      const int32_t slack = Sub(blockWidth, width);
      // In a block 200 wide, a line of 140 moves by 60 when right-aligned, otherwise by 30.
      const int32_t offset = align == caption_layout::kAlignRight ? slack : Div(slack, 2);
      glyphs[g].x = Add(glyphs[g].x, offset);
    }
  }
  if (sizeInto != nullptr) {
    caption_layout::SetInt32(*sizeInto, caption_layout::kBlockWidth, blockWidth);
    caption_layout::SetInt32(*sizeInto, caption_layout::kBlockHeight, blockHeight);
  }
  return count;
}
