#include <cstring>

#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

// The twin of the curved page along rows: a pinch line rises from the bottom edge to the top;
// each row of the new picture below it and of the old picture above it is squeezed toward the
// stage's middle column by an inset that grows with the square of its distance from the flat part.
namespace {

// Row y of a picture, its w columns resampled between inset black columns at each end, nearest
// neighbour from the left inset column rightward.
void DrawSqueezedRow(uint8_t* out, const uint8_t* in, int32_t w, int32_t inset) {
  const size_t bytes = static_cast<size_t>(w) * 3;
  if (inset == 0) {
    std::memcpy(out, in, bytes);
    return;
  }
  const int32_t shown = w - 2 * inset;
  if (shown <= 0) {
    std::memset(out, 0, bytes);
    return;
  }
  std::memset(out, 0, 3 * static_cast<size_t>(inset));
  std::memset(out + 3 * static_cast<size_t>(w - inset), 0, 3 * static_cast<size_t>(inset));
  const int32_t step = w / shown;
  const int32_t remainder = w % shown;
  int32_t column = 0;
  int32_t accumulator = 0;
  uint8_t* pixel = out + 3 * static_cast<size_t>(inset);
  // All but the last pixel move as 4 bytes: the source column stays below w - 1 there, and the
  // extra byte written is the next pixel's, written right after.
  for (int32_t j = 0; j < shown - 1; ++j, pixel += 3) {
    std::memcpy(pixel, in + 3 * static_cast<size_t>(column), 4);
    column += step;
    accumulator += remainder;
    if (accumulator >= shown) {
      accumulator -= shown;
      ++column;
    }
  }
  const uint8_t* source = in + 3 * static_cast<size_t>(column);
  pixel[0] = source[0];
  pixel[1] = source[1];
  pixel[2] = source[2];
}

void Frame(const EffectCallBlock& block) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int64_t p = (static_cast<int64_t>(block.frame) * 100) / block.frames;
  if (p <= 0) {
    std::memcpy(block.framePixels, block.oldPixels, stride * h);
    return;
  }
  if (p >= 100) {
    std::memcpy(block.framePixels, block.newPixels, stride * h);
    return;
  }
  const int64_t n = (3 * static_cast<int64_t>(h) * p) / 100;
  const int64_t halfWidth = w / 2;
  const int64_t heightSquared = static_cast<int64_t>(h) * h;
  auto inset = [&](int64_t k) { return static_cast<int32_t>((k * k * halfWidth) / heightSquared); };
  for (int32_t r = 0; r < h; ++r) {
    const uint8_t* picture;
    int32_t rowInset;
    if (n <= h) {
      // The old picture bends at the bottom edge.
      picture = block.oldPixels;
      rowInset = r < n ? inset(n - r) : 0;
    } else if (n <= 2 * static_cast<int64_t>(h)) {
      // The pinch line at row s: new picture below, old above.
      const int64_t s = n - h;
      if (r <= s) {
        picture = block.newPixels;
        rowInset = inset(h + r - s);
      } else {
        picture = block.oldPixels;
        rowInset = inset(s + h - r);
      }
    } else {
      // The new picture flattens from the bottom up.
      const int64_t flatTo = n - 2 * static_cast<int64_t>(h);
      picture = block.newPixels;
      rowInset = r <= flatTo ? 0 : inset(r - flatTo);
    }
    DrawSqueezedRow(block.framePixels + r * stride, picture + r * stride, w, rowInset);
  }
}

}  // namespace

int32_t CurvedPageVerticalTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME) return 0;
  if (!HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frames <= 0) {
    stage.ShowNew();
    return 0;
  }
  Frame(*block);
  return 0;
}
