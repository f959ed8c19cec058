#include "transitions/routines/pixels/shatter_landing_kernels.h"

#include <algorithm>

#include "platform/cpu_features.h"

void ShatterLandingsScalar(uint32_t* landings, const ShatterRow& row, int32_t first) {
  const int32_t w = row.width;
  const int32_t h = row.height;
  const uint32_t stride = static_cast<uint32_t>(w) * 3;
  const uint32_t g = static_cast<uint32_t>(row.g);
  for (int32_t b = first; b < row.pieces; ++b) {
    // 32-bit products that wrap, as the machine's would.
    const int32_t r = 2 * row.a + (static_cast<int32_t>(static_cast<uint32_t>(row.y[b]) * g) >> 20);
    const int32_t u = 2 * b + (static_cast<int32_t>(static_cast<uint32_t>(row.x[b] - w) * g) >> 20);
    const bool lands = r >= 0 && r < h - 1 && u >= 0 && u < w - 1;
    // Screen row r from the top is buffer row h - 1 - r.
    const uint32_t landing = static_cast<uint32_t>(h - 1 - r) * stride +
                             static_cast<uint32_t>(w - std::max(u, 2) - 2) * 3;
    landings[b] = lands ? landing : kOffStage;
  }
}

namespace {

void ShatterLandingsAllScalar(uint32_t* landings, const ShatterRow& row) {
  ShatterLandingsScalar(landings, row, 0);
}

const ShatterLandingKernels kScalarKernels{ShatterLandingsAllScalar};
#if defined(__x86_64__) || defined(__i386__)
const ShatterLandingKernels kAvx2Kernels{ShatterLandingsAvx2};
#else
const ShatterLandingKernels kAvx2Kernels = kScalarKernels;
#endif

}  // namespace

// No SSE2 kernel: that level runs the scalar one.
const ShatterLandingKernels& GetShatterLandingKernels() {
  return platform::ForSimdLevel(kScalarKernels, kScalarKernels, kAvx2Kernels);
}
