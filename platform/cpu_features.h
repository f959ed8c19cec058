#pragma once
// The SIMD level that every kernel table of the program uses: the best the processor runs,
// capped by the BRONTAVEL_SIMD setting (scalar, sse2, avx2), chosen once. Every level gives the
// same bytes; tests and benchmarks pin a level to compare them.

namespace platform {

enum class SimdLevel { kScalar = 0, kSse2 = 1, kAvx2 = 2 };

// The best level this processor runs (AVX2 counts with FMA and BMI2).
SimdLevel BestSimdLevel();

// The level in use: BestSimdLevel() capped by BRONTAVEL_SIMD, unless pinned since.
SimdLevel GetSimdLevel();

// Pins the level in use, clamped to what the processor runs. Kernel tables look the level up on
// every call to their getter, so a pin takes effect at once.
void PinSimdLevel(SimdLevel level);

// The level that a BRONTAVEL_SIMD value names; false for an unknown value.
bool ParseSimdLevel(const char* text, SimdLevel* level);

// Picks the member of a kernel table for the level in use: avx2 at AVX2, sse2 at SSE2 and up.
template <typename Table>
const Table& ForSimdLevel(const Table& scalar, const Table& sse2, const Table& avx2) {
  switch (GetSimdLevel()) {
    case SimdLevel::kAvx2:
      return avx2;
    case SimdLevel::kSse2:
      return sse2;
    case SimdLevel::kScalar:
      break;
  }
  return scalar;
}

}  // namespace platform
