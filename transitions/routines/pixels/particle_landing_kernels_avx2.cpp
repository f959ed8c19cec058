/*
 * Computes eight landings per step in 32-bit lanes, then hands the first index not done to the
 * scalar loop, so the two must keep the same arithmetic.
 */
#include "transitions/routines/pixels/particle_landing_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Eight particles at a time, the rest by the scalar version.
void ParticleLandingsAvx2(uint32_t* landings, const ParticleRow& row) {
  const __m256i o = _mm256_set1_epi32(row.amplitude);
  const __m256i stride = _mm256_set1_epi32(row.width * 3);
  const __m256i firstRow = _mm256_set1_epi32(2 * row.a);
  __m256i twiceB = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i step = _mm256_set1_epi32(16);
  int32_t b = 0;
  for (; b + 8 <= row.particles; b += 8, twiceB = _mm256_add_epi32(twiceB, step)) {
    const __m256i dx = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.dx + b));
    const __m256i dy = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.dy + b));
    // The arithmetic shift keeps the sign, so negative offsets round down as in the scalar loop.
    const __m256i r = _mm256_add_epi32(firstRow, _mm256_srai_epi32(_mm256_mullo_epi32(o, dy), 10));
    const __m256i column =
        _mm256_add_epi32(twiceB, _mm256_srai_epi32(_mm256_mullo_epi32(o, dx), 10));
    const __m256i landing = _mm256_add_epi32(
        _mm256_mullo_epi32(r, stride), _mm256_add_epi32(column, _mm256_add_epi32(column, column)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(landings + b), landing);
  }
  // With 20 particles the loop stops at b = 16 and this fills 16 to 19; a row under eight is done
  // here entirely.
  ParticleLandingsScalar(landings, row, b);
}

#endif
