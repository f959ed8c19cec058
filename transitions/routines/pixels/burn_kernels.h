#pragma once
// One frame of the burn from the heights of its pixels, in a scalar and an AVX2 version that give
// the same bytes.

#include <cstddef>
#include <cstdint>

// The frame's levels, measured like the heights from the smallest height.
struct BurnLevels {
  int16_t threshold;   // a: from here up the old pixel stays
  int16_t freshBelow;  // a - 30: below it the new pixel
  int16_t yellowFrom;  // a - 20
  int16_t yellowTo;    // a - 10, the yellow band's end
  uint8_t yellowBlue;  // 40 in the first half, 64 from then on
};

// Pixels first to pixels - 1 of the frame; pictures and frame are width * height pixels.
void BurnPixelsScalar(uint8_t* frame, const uint8_t* old, const uint8_t* in, const int16_t* heights,
                      size_t first, size_t pixels, const BurnLevels& levels);
void BurnPixelsAvx2(uint8_t* frame, const uint8_t* old, const uint8_t* in, const int16_t* heights,
                    size_t pixels, const BurnLevels& levels);

// Every entry covers the whole frame.
struct BurnKernels {
  void (*burnPixels)(uint8_t* frame, const uint8_t* old, const uint8_t* in, const int16_t* heights,
                     size_t pixels, const BurnLevels& levels);
};

// The table of the SIMD level in use.
const BurnKernels& GetBurnKernels();
