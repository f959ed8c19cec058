#pragma once
// rand() mod d for a fixed d without a division per draw: the remainder by direct computation
// (Lemire, Kaser and Kurz), exact for dividends and divisors below 2^16. The generator's values
// are at most 32767; larger divisors fall back to the plain remainder.

#include <cstdint>

#include "effects/effect_random.h"

class DrawBelow {
 public:
  explicit DrawBelow(uint32_t divisor)
      : m_divisor(divisor), m_inverse(divisor < 65536 ? UINT32_MAX / divisor + 1 : 0) {}

  // The next value of the shared generator, mod the divisor.
  int32_t Next() const { return Remainder(static_cast<uint32_t>(EffectRand())); }

  int32_t Remainder(uint32_t value) const {
    if (m_inverse == 0) return static_cast<int32_t>(value % m_divisor);
    const uint32_t low = m_inverse * value;
    return static_cast<int32_t>((static_cast<uint64_t>(low) * m_divisor) >> 32);
  }

 private:
  uint32_t m_divisor;
  uint32_t m_inverse;
};
