/*
 * Paints one colour into a 24-bit surface, row by row. Both functions trim the rows to the
 * surface, ask the clip region for the columns open in that row and write the overlap;
 * BlendCoverage weighs the colour by the mask, FillRectangle writes it whole. Positions are
 * 64-bit, so adding a glyph's size to a 32-bit position does not overflow before the trimming.
 */
#include "platform/coverage_blend.h"

#include <algorithm>

namespace platform {

namespace {

struct Bgr {
  uint8_t b, g, r;
};

Bgr FromColorRef(uint32_t color) {
  return Bgr{uint8_t(color >> 16), uint8_t(color >> 8), uint8_t(color)};
}

// Adding 127 rounds to the nearest value: from 0 to 10 at alpha 200 gives 2127 / 255 = 8, where
// plain division would give 7.
uint8_t Mix(uint8_t from, uint8_t to, unsigned alpha) {
  return static_cast<uint8_t>((from * (255u - alpha) + to * alpha + 127u) / 255u);
}

}  // namespace

void BlendCoverage(Surface& surface, int64_t x, int64_t y, int32_t width, int32_t rows,
                   const uint8_t* coverage, int32_t pitch, uint32_t color, const ClipRegion& clip) {
  if (surface.Empty() || width <= 0 || rows <= 0) return;
  const Bgr c = FromColorRef(color);
  const int64_t firstRow = std::max<int64_t>(y, 0);
  const int64_t endRow = std::min<int64_t>(y + rows, surface.Height());
  for (int64_t dy = firstRow; dy < endRow; ++dy) {
    int32_t spanLeft, spanRight;
    if (!clip.RowSpan(dy, surface.Width(), &spanLeft, &spanRight)) continue;
    const int64_t from = std::max<int64_t>(x, spanLeft);
    const int64_t to = std::min<int64_t>(x + width, spanRight);
    if (from >= to) continue;
    // Counting from the untrimmed y skips mask rows above the surface: with y = -3, device row 0
    // reads mask row 3.
    const uint8_t* mask = coverage + (dy - y) * pitch;
    // Storage is bottom-up, so device row 0 is stored row Height() - 1.
    uint8_t* row = surface.Row(surface.Height() - 1 - static_cast<int>(dy));
    for (int64_t dx = from; dx < to; ++dx) {
      const unsigned alpha = mask[dx - x];
      if (alpha == 0) continue;
      uint8_t* p = row + dx * 3;
      if (alpha == 255) {
        p[0] = c.b;
        p[1] = c.g;
        p[2] = c.r;
      } else {
        p[0] = Mix(p[0], c.b, alpha);
        p[1] = Mix(p[1], c.g, alpha);
        p[2] = Mix(p[2], c.r, alpha);
      }
    }
  }
}

void FillRectangle(Surface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   uint32_t color, const ClipRegion& clip) {
  if (surface.Empty() || left >= right || top >= bottom) return;
  const Bgr c = FromColorRef(color);
  const int64_t firstRow = std::max<int64_t>(top, 0);
  const int64_t endRow = std::min<int64_t>(bottom, surface.Height());
  for (int64_t dy = firstRow; dy < endRow; ++dy) {
    int32_t spanLeft, spanRight;
    if (!clip.RowSpan(dy, surface.Width(), &spanLeft, &spanRight)) continue;
    const int64_t from = std::max<int64_t>(left, spanLeft);
    const int64_t to = std::min<int64_t>(right, spanRight);
    uint8_t* row = surface.Row(surface.Height() - 1 - static_cast<int>(dy));
    for (int64_t dx = from; dx < to; ++dx) {
      row[dx * 3] = c.b;
      row[dx * 3 + 1] = c.g;
      row[dx * 3 + 2] = c.r;
    }
  }
}

}  // namespace platform
