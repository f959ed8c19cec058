#pragma once
// The colour kernels that turn one row of Y and per-chroma-sample offsets into blue-green-red
// bytes. Plain pointers and counts only: the AVX2 files include this header and nothing else of
// ours, so no inline library code is compiled for AVX2 and picked for other processors.

#include <cstdint>

// Offsets that Y is added to, per chroma value: the exact double formulas rounded at mid-grey.
struct ColourTables {
  int16_t blue[256];
  int16_t red[256];
  // Indexed by Cb * 256 + Cr; kIrregular marks pairs whose pixels are recomputed exactly.
  int16_t green[65536];
  static constexpr int16_t kIrregular = 0x4000;
};
const ColourTables& GetColourTables();

// Writes `width` pixels as blue, green, red from a row of Y and per-pixel offsets taken at
// chroma column x >> h_shift.
using AssembleRowFn = void (*)(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                               const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowScalar(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                       const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowSse2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr);
void AssembleRowAvx2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr);

// Fills the per-chroma-sample offsets of one chroma row and writes, in increasing order, the
// columns whose pixels must be recomputed exactly into `irregular` (room for `count`); returns
// how many it wrote. `green` of such a column is left at 0.
using PrepareOffsetsFn = int (*)(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                                 int16_t* green, int16_t* red, int* irregular);
// From the tables.
int PrepareOffsetsScalar(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                         int16_t* green, int16_t* red, int* irregular);
// Computes the offsets as exact quotients; only the rare columns where a quotient is whole go
// through the tables.
int PrepareOffsetsAvx2(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                       int16_t* green, int16_t* red, int* irregular);

// Writes `width` pixels of a row whose chroma has one sample per pixel, straight from Y, Cb and Cr,
// and writes, in increasing order, the pixels that must be recomputed exactly into `irregular`
// (room for `width`); returns how many. Such a pixel is written with a green offset of 0.
using ConvertRow444Fn = int (*)(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr,
                                int width, uint8_t* bgr, int* irregular);
// From the tables.
int ConvertRow444Scalar(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                        uint8_t* bgr, int* irregular);
// With the offsets computed as in PrepareOffsetsAvx2.
int ConvertRow444Avx2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                      uint8_t* bgr, int* irregular);
