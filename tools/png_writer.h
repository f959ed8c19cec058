#pragma once
// PNG files of pictures held in memory, top row first in the file.

#include <cstdint>
#include <vector>

// Rows top-down, 3 bytes red, green, blue a pixel, no padding. Empty when it cannot be encoded.
std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height);
// A bottom-up blue-green-red buffer (the stage's layout), rows stride bytes apart.
std::vector<uint8_t> EncodePngBottomUpBgr(const uint8_t* bgr, int width, int height, int stride);
