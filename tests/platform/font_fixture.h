/*
 * Builds font requests from a face name and height, and counts or compares drawn pixels, so tests
 * can judge glyphs without stored pictures.
 */
#pragma once
// Font descriptions and what to look for in the surfaces glyphs are drawn on.

#include <algorithm>
#include <cstring>
#include <string>

#include "platform/log_font.h"
#include "platform/surface.h"

namespace font_test {

inline platform::LogFont Description(const std::string& face, int32_t height, uint8_t charSet = 0) {
  platform::LogFont font;
  font.height = height;
  font.weight = 400;
  font.charSet = charSet;
  // Copies at most 31 bytes, so a longer name is cut.
  std::memcpy(font.faceName.data(), face.data(), std::min<std::size_t>(face.size(), 31));
  return font;
}

inline int CountNonBlack(const platform::Surface& s) {
  int n = 0;
  // A pixel counts once, however many of its three bytes are lit.
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width() * 3; x += 3)
      n += (s.Row(y)[x] | s.Row(y)[x + 1] | s.Row(y)[x + 2]) != 0;
  return n;
}

inline bool Identical(const platform::Surface& a, const platform::Surface& b) {
  return a.SizeBytes() == b.SizeBytes() && std::memcmp(a.Bits(), b.Bits(), a.SizeBytes()) == 0;
}

}  // namespace font_test
