#pragma once
// Where the particles of one block row land in a frame, in a scalar and an AVX2 version that give
// the same values.

#include <cstdint>

struct ParticleRow {
  const int32_t* dx;  // flight offsets of the row's particles, b = 0 first
  const int32_t* dy;
  int32_t particles;  // w / 2
  int32_t a;          // block row from the bottom
  int32_t amplitude;  // the frame's o
  int32_t width;
};

// landings[b] for b from first to the end of the row: the byte offset in the frame of the
// particle's lower row, at row 2a + ((o * dy) >> 10) and column 2b + ((o * dx) >> 10).
void ParticleLandingsScalar(uint32_t* landings, const ParticleRow& row, int32_t first);
void ParticleLandingsAvx2(uint32_t* landings, const ParticleRow& row);

// Every entry covers the whole row.
struct ParticleLandingKernels {
  void (*particleLandings)(uint32_t* landings, const ParticleRow& row);
};

// The table of the SIMD level in use.
const ParticleLandingKernels& GetParticleLandingKernels();
