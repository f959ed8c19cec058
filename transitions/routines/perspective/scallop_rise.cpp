#include <cmath>
#include <cstdint>
#include <cstring>

#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

// The new picture rises from the bottom; in the band at its upper edge two tongues of the old
// picture hang down, jumping sideways every 2 percent. A tongue of half-width m centred at c
// covers the 2m columns c - m to c + m - 1, wrapping around the stage edges.
namespace {

// Old-picture columns start .. start + length - 1 of one band row, taken modulo the width.
void DrawTongue(uint8_t* frameRow, const uint8_t* oldRow, int32_t w, int64_t start,
                int64_t length) {
  if (length <= 0) return;
  if (length >= w) {
    std::memcpy(frameRow, oldRow, static_cast<size_t>(w) * 3);
    return;
  }
  const int64_t begin = ((start % w) + w) % w;
  const int64_t head = begin + length <= w ? length : w - begin;
  std::memcpy(frameRow + begin * 3, oldRow + begin * 3, static_cast<size_t>(head) * 3);
  std::memcpy(frameRow, oldRow, static_cast<size_t>(length - head) * 3);
}

}  // namespace

int32_t ScallopRiseTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frames <= 0) {
    stage.ShowNew();
    return 0;
  }
  const int64_t p = (static_cast<int64_t>(block->frame) * 100) / block->frames;
  if (p >= 100) {
    stage.ShowNew();
    return 0;
  }
  stage.ShowOld();
  if (p <= 0) return 0;

  const int32_t w = block->width;
  const int32_t h = block->height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int64_t e = h / 10;
  const int64_t end = (h * ((p + 1) / 2)) / 50;
  const int64_t g = w / 4;
  const int64_t f = w / 12;
  if (end <= e) return 0;
  std::memcpy(block->framePixels, block->newPixels, static_cast<size_t>(end - e) * stride);
  if (end >= h) return 0;

  int64_t centre = g;
  if (p % 6 == 2 || p % 6 == 3) centre = f;
  if (p % 6 == 4 || p % 6 == 5) centre = 2 * g - f;
  for (int64_t k = 0; k < e; ++k) {
    const int64_t row = end - e + k;
    uint8_t* frameRow = block->framePixels + row * stride;
    const uint8_t* oldRow = block->oldPixels + row * stride;
    const int64_t m = static_cast<int64_t>(std::sqrt(static_cast<double>((g * g * k) / e)));
    std::memcpy(frameRow, block->newPixels + row * stride, stride);
    DrawTongue(frameRow, oldRow, w, centre - m, 2 * m);
    DrawTongue(frameRow, oldRow, w, centre + 2 * g - m, 2 * m);
  }
  return 0;
}
