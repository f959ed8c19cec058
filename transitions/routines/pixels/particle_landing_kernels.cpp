/*
 * Turns one block row's flight offsets into frame byte offsets and picks the kernel table for the
 * SIMD level. The scalar loop takes a start index, so it can do a whole row or finish a vector
 * kernel's tail.
 */
#include "transitions/routines/pixels/particle_landing_kernels.h"

#include "platform/cpu_features.h"

void ParticleLandingsScalar(uint32_t* landings, const ParticleRow& row, int32_t first) {
  const uint32_t stride = static_cast<uint32_t>(row.width) * 3;
  const int32_t o = row.amplitude;
  for (int32_t b = first; b < row.particles; ++b) {
    // The shift rounds down, not toward zero: o = 500 and dy = -3 give -1500 >> 10 = -2.
    const int32_t r = 2 * row.a + ((o * row.dy[b]) >> 10);
    const int32_t column = 2 * b + ((o * row.dx[b]) >> 10);
    landings[b] = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(column) * 3;
  }
}

namespace {

void ParticleLandingsAllScalar(uint32_t* landings, const ParticleRow& row) {
  ParticleLandingsScalar(landings, row, 0);
}

const ParticleLandingKernels kScalarKernels{ParticleLandingsAllScalar};
#if defined(__x86_64__) || defined(__i386__)
const ParticleLandingKernels kAvx2Kernels{ParticleLandingsAvx2};
#else
const ParticleLandingKernels kAvx2Kernels = kScalarKernels;
#endif

}  // namespace

// No SSE2 kernel: that level runs the scalar one.
const ParticleLandingKernels& GetParticleLandingKernels() {
  return platform::ForSimdLevel(kScalarKernels, kScalarKernels, kAvx2Kernels);
}
