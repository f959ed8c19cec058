#pragma once
// PNG files of pictures held in memory, top row first in the file.

#include <cstdint>
#include <string>

// Rows top-down, 3 bytes red, green, blue a pixel, no padding. 1 on success.
int WritePngRgb(const std::string& path, const uint8_t* rgb, int width, int height);
// A bottom-up blue-green-red buffer (the stage's layout), rows stride bytes apart.
int WritePngBottomUpBgr(const std::string& path, const uint8_t* bgr, int width, int height,
                        int stride);
