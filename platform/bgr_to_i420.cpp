/*
 * Converts a frame in integer arithmetic, two rows per pass. A pass writes up to two luma rows and
 * one row of each chroma plane, going through the columns in pairs. A last single row or column is
 * handled apart, with the chroma taken from the pixels that exist.
 */
#include "platform/bgr_to_i420.h"

#include <cstddef>

namespace platform {

namespace {

// 8-bit fixed point: Y = 16 + (66 R + 129 G + 25 B) / 256, and so on.
inline uint8_t Luma(int b, int g, int r) {
  // Adding 128 rounds to nearest before the shift. White gives (220 * 255 + 128) >> 8 = 219, plus
  // 16 is 235; black gives 16.
  return static_cast<uint8_t>(((66 * r + 129 * g + 25 * b + 128) >> 8) + 16);
}

// From sums of `count` pixels (shift 2 for four, 1 for two, 0 for one).
inline void Chroma(int b, int g, int r, int shift, uint8_t* u, uint8_t* v) {
  // The shift also divides by the pixel count: four pixels shift by 10 and round with 512, half of
  // 1024. The weights in each formula add up to zero, so any grey comes out as 128.
  const int round = 128 << shift;
  const int s = 8 + shift;
  *u = static_cast<uint8_t>(((-38 * r - 74 * g + 112 * b + round) >> s) + 128);
  *v = static_cast<uint8_t>(((112 * r - 94 * g - 18 * b + round) >> s) + 128);
}

}  // namespace

// The chroma planes need room for odd edges, (width + 1) / 2 by (height + 1) / 2 samples: a 5 x 3
// frame writes 3 x 2.
void BottomUpBgrToI420(const uint8_t* bgr, int stride, int width, int height,
                       const I420Planes& out) {
  for (int y = 0; y < height; y += 2) {
    // Top-down row y is the stage's row height - 1 - y.
    const uint8_t* top = bgr + static_cast<std::ptrdiff_t>(stride) * (height - 1 - y);
    const bool pair = y + 1 < height;
    // The next row down the picture lies one stride earlier in memory. For a single last row that
    // address would fall before the buffer, so the row stands in for its own partner.
    const uint8_t* bottom = pair ? top - stride : top;
    uint8_t* yTop = out.y + static_cast<std::ptrdiff_t>(out.yStride) * y;
    uint8_t* yBottom = yTop + out.yStride;
    uint8_t* u = out.u + static_cast<std::ptrdiff_t>(out.uvStride) * (y / 2);
    uint8_t* v = out.v + static_cast<std::ptrdiff_t>(out.uvStride) * (y / 2);
    const int even = width & ~1;
    if (pair) {
      for (int x = 0; x < even; x += 2) {
        const uint8_t* a = top + 3 * x;
        const uint8_t* c = bottom + 3 * x;
        yTop[x] = Luma(a[0], a[1], a[2]);
        yTop[x + 1] = Luma(a[3], a[4], a[5]);
        yBottom[x] = Luma(c[0], c[1], c[2]);
        yBottom[x + 1] = Luma(c[3], c[4], c[5]);
        Chroma(a[0] + a[3] + c[0] + c[3], a[1] + a[4] + c[1] + c[4], a[2] + a[5] + c[2] + c[5], 2,
               u + x / 2, v + x / 2);
      }
    } else {
      for (int x = 0; x < even; x += 2) {
        const uint8_t* a = top + 3 * x;
        yTop[x] = Luma(a[0], a[1], a[2]);
        yTop[x + 1] = Luma(a[3], a[4], a[5]);
        Chroma(a[0] + a[3], a[1] + a[4], a[2] + a[5], 1, u + x / 2, v + x / 2);
      }
    }
    // At width 5, even is 4: column 4 has no right neighbour, and its chroma goes to sample 2,
    // from two pixels or, in the corner, from one.
    if (even < width) {
      const uint8_t* a = top + 3 * even;
      const uint8_t* c = bottom + 3 * even;
      yTop[even] = Luma(a[0], a[1], a[2]);
      if (pair) yBottom[even] = Luma(c[0], c[1], c[2]);
      const int shift = pair ? 1 : 0;
      Chroma(a[0] + (pair ? c[0] : 0), a[1] + (pair ? c[1] : 0), a[2] + (pair ? c[2] : 0), shift,
             u + even / 2, v + even / 2);
    }
  }
}

}  // namespace platform
