#pragma once
// A tiny built-in 5 x 7 font for labels on the tool's contact sheets: lower-case letters, digits
// and a little punctuation (anything else is drawn as a blank).

#include <cstdint>
#include <string_view>

inline constexpr int kGlyphWidth = 5;
inline constexpr int kGlyphHeight = 7;
inline constexpr int kGlyphAdvance = 6;  // one blank column between characters

// Draws text with its top left corner at (x, y) of a top-down RGB image, each font pixel a
// scale x scale square; clipped to the image.
void DrawLabel(uint8_t* rgb, int width, int height, int x, int y, std::string_view text, int scale,
               const uint8_t colour[3]);
