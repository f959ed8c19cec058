/*
 * Builds caption blocks, lays text out in them and reads the drawn pixels back by colour. Layout
 * fills a block, LayOut turns it and a text into a Laid that holds what a drawing routine needs,
 * and FontOf creates the block's font so that a test can measure with the same metrics. The pixel
 * helpers take three bytes a pixel, blue first, and do no bounds checks. RedBox reduces a drawing
 * to the extent of its text, leaving out black shadows.
 */
#pragma once
// Captions laid out in real fonts, drawn by the routines onto a stage-sized surface.

#include <cstring>
#include <string>
#include <vector>

#include "captions/glyph.h"
#include "captions/layout_caption.h"
#include "film/caption_layout.h"
#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/surface.h"

namespace caption_test {

inline CaptionLayoutBlock Layout(int x, int y, const char* face, int height, int align = 0,
                                 int spacing = 100, uint8_t charSet = 0) {
  using namespace caption_layout;
  CaptionLayoutBlock layout{};
  SetInt32(layout, kX, x);
  SetInt32(layout, kY, y);
  // Negative asks for a character height, positive for a whole cell: 21 gives a tmHeight of 21.
  SetFontInt32(layout, kFontHeight, height);
  SetFontInt32(layout, kFontWeight, 400);
  SetFontByte(layout, kFontCharSet, charSet);
  SetFaceName(layout, face);
  SetInt32(layout, kTextColor, 0x0000FF);  // red
  SetInt32(layout, kLineSpacing, spacing);
  SetInt32(layout, kAlign, align);
  return layout;
}

inline std::unique_ptr<platform::Font> FontOf(const CaptionLayoutBlock& layout) {
  return platform::Font::Create(platform::ReadLogFont(layout.data() + caption_layout::kLogFont));
}

struct Laid {
  CaptionLayoutBlock layout;
  // Sized for the largest caption up front; only the first count entries are valid.
  std::vector<Glyph> glyphs = std::vector<Glyph>(kMaxCaptionGlyphs);
  int count = 0;
  int32_t Width() const { return caption_layout::GetInt32(layout, caption_layout::kBlockWidth); }
  int32_t Height() const { return caption_layout::GetInt32(layout, caption_layout::kBlockHeight); }
};

inline Laid LayOut(const CaptionLayoutBlock& layout, const std::string& text) {
  Laid laid{layout};
  // The same block is input and output: the measured width and height are stored into it.
  laid.count = LayoutCaption(laid.layout, text, laid.glyphs.data(), &laid.layout);
  return laid;
}

// Pixels of a top-down view: (x, y) with rows from the top.
inline const uint8_t* At(const platform::Surface& s, int x, int y) {
  return s.Row(s.Height() - 1 - y) + x * 3;
}
inline bool IsRed(const platform::Surface& s, int x, int y) {
  const uint8_t* p = At(s, x, y);
  return p[2] > 128 && p[1] < 64 && p[0] < 64;
}
inline bool Same(const platform::Surface& a, const platform::Surface& b) {
  // Both surfaces must have the same size, since only a's is used.
  return std::memcmp(a.Bits(), b.Bits(), a.SizeBytes()) == 0;
}
inline bool Blank(const platform::Surface& s) {
  for (std::size_t i = 0; i < s.SizeBytes(); ++i)
    if (s.Bits()[i] != 0) return false;
  return true;
}

// The box of red pixels; empty (left > right) when there are none.
struct Box {
  // Inverted start values let the first red pixel set all four edges. The edges are inclusive: one
  // pixel at x = 5 gives left = right = 5.
  int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
  bool Empty() const { return right < left; }
};
inline Box RedBox(const platform::Surface& s) {
  Box box;
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x)
      if (IsRed(s, x, y)) {
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x);
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y);
      }
  return box;
}

}  // namespace caption_test
