#pragma once
// One positioned character of a laid-out caption.

#include <cstdint>

inline constexpr int kMaxCaptionGlyphs = 256;

struct Glyph {
  uint16_t code;  // the byte, or lead byte * 256 + trail byte
  uint16_t line;  // non-empty lines before this character's line
  int32_t x;      // left edge from the block's left edge, alignment included
  int32_t y;      // baseline from the block's top edge
  int32_t cx;     // the character's extent
  int32_t cy;
};

static_assert(sizeof(Glyph) * kMaxCaptionGlyphs == 5120);
