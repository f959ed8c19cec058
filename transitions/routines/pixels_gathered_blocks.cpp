/*
 * Cuts the source into square blocks and copies each to a shaken position whose distance from the
 * centre is scaled by numerator / denominator; pixels that no block lands on keep their contents.
 */
#include "transitions/routines/pixels_gathered_blocks.h"

#include <algorithm>
#include <cstdlib>

#include "transitions/routines/pixels_draw_below.h"
#include "transitions/routines/pixels_rect_copy.h"

void DrawGatheredBlocks(const PixelStage& stage, const uint8_t* source, int32_t side,
                        int32_t numerator, int32_t denominator) {
  const int32_t w = stage.width;
  const int32_t h = stage.height;
  const int32_t s = side;
  const int32_t blocksPerRow = w / s;
  const int32_t blockRows = h / s;
  const DrawBelow jitter(static_cast<uint32_t>(2 * s));
  for (int32_t a = 0; a < blockRows; ++a) {
    const int32_t y = a * s;
    const int32_t fy = (std::abs(y - h / 2) * numerator) / denominator;
    // Scaling the absolute distance rounds both halves towards the centre: with h = 480, s = 16
    // and a ratio of 1 / 2, y = 320 lands at 240 + 40 = 280.
    const int32_t baseRow = a > blockRows / 2 ? h / 2 + fy : h / 2 - fy;
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      const int32_t jx = jitter.Next();
      const int32_t jy = jitter.Next();
      const int32_t xb = b * s;
      const int32_t fx = (std::abs(xb - w / 2) * numerator) / denominator;
      const int32_t column = (b > blocksPerRow / 2 ? w / 2 + fx : w / 2 - fx) + jx - s;
      const int32_t row = baseRow + jy - s;
      // Blocks shaken past the top or right edge are clipped there.
      CopyPixelRect(stage, source, xb, y, s, s, std::max(0, column), std::max(0, row));
    }
  }
}
