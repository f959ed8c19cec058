/*
 * Steps a 32.32 source position along one line in two loops that share t and position, so the
 * exact copies resume where the four-byte moves stop.
 */
#include "transitions/routines/perspective/resampled_span.h"

namespace perspective {

void WalkUnclamped(uint8_t* target, const uint8_t* base, uint64_t increment, int32_t count,
                   int32_t wide) {
  // t * increment, summed up one pixel at a time.
  uint64_t position = 0;
  int32_t t = 0;
  for (; t < wide; ++t) {
    uint32_t pixel;
    std::memcpy(&pixel, base + (position >> 32) * 3, 4);
    std::memcpy(target + t * 3, &pixel, 4);
    position += increment;
  }
  // Three-byte copies end the line without a spill.
  for (; t < count; ++t) {
    CopyPixel(target + t * 3, base + (position >> 32) * 3);
    position += increment;
  }
}

}  // namespace perspective
