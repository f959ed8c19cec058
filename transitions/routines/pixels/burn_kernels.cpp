/*
 * Picks each pixel's colour by comparing its height with the frame's levels, and hands out the
 * kernel table for the SIMD level. The AVX2 kernel repeats these choices and colours, so change
 * both together.
 */
#include "transitions/routines/pixels/burn_kernels.h"

#include "platform/cpu_features.h"

// The AVX2 kernel finishes here: of 40 pixels it does 32 and passes first = 32, pixels = 40.
void BurnPixelsScalar(uint8_t* frame, const uint8_t* old, const uint8_t* in, const int16_t* heights,
                      size_t first, size_t pixels, const BurnLevels& levels) {
  const uint8_t orange[3] = {0, 112, 255};
  const uint8_t yellow[3] = {levels.yellowBlue, 255, 255};
  for (size_t p = first; p < pixels; ++p) {
    const int16_t v = heights[p];
    const uint8_t* from;
    if (v >= levels.threshold) {
      from = old + 3 * p;
    } else if (v < levels.freshBelow) {
      from = in + 3 * p;
    } else {
      // With a = 100, heights 80 to 89 are yellow, 70 to 79 and 90 to 99 orange.
      from = v >= levels.yellowFrom && v < levels.yellowTo ? yellow : orange;
    }
    frame[3 * p] = from[0];
    frame[3 * p + 1] = from[1];
    frame[3 * p + 2] = from[2];
  }
}

namespace {

void BurnPixelsAllScalar(uint8_t* frame, const uint8_t* old, const uint8_t* in,
                         const int16_t* heights, size_t pixels, const BurnLevels& levels) {
  BurnPixelsScalar(frame, old, in, heights, 0, pixels, levels);
}

const BurnKernels kScalarKernels{BurnPixelsAllScalar};
#if defined(__x86_64__) || defined(__i386__)
const BurnKernels kAvx2Kernels{BurnPixelsAvx2};
#else
// BurnPixelsAvx2 is compiled for x86 only, yet GetBurnKernels names this table on every platform.
const BurnKernels kAvx2Kernels = kScalarKernels;
#endif

}  // namespace

// No SSE2 kernel: that level runs the scalar one.
const BurnKernels& GetBurnKernels() {
  return platform::ForSimdLevel(kScalarKernels, kScalarKernels, kAvx2Kernels);
}
