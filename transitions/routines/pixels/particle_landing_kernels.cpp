#include "transitions/routines/pixels/particle_landing_kernels.h"

#include "platform/cpu_features.h"

void ParticleLandingsScalar(uint32_t* landings, const ParticleRow& row, int32_t first) {
  const uint32_t stride = static_cast<uint32_t>(row.width) * 3;
  const int32_t o = row.amplitude;
  for (int32_t b = first; b < row.particles; ++b) {
    const int32_t r = 2 * row.a + ((o * row.dy[b]) >> 10);
    const int32_t column = 2 * b + ((o * row.dx[b]) >> 10);
    landings[b] = static_cast<uint32_t>(r) * stride + static_cast<uint32_t>(column) * 3;
  }
}

void ParticleLandings(uint32_t* landings, const ParticleRow& row) {
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = platform::GetCpuFeatures().avx2;
  if (avx2) {
    ParticleLandingsAvx2(landings, row);
    return;
  }
#endif
  ParticleLandingsScalar(landings, row, 0);
}
