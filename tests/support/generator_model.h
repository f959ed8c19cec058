#pragma once
// The shared effect generator's rule on a state of its own: state 1 until seeded,
// state = state * 214013 + 2531011, value (state >> 16) & 32767. Tests use it to foretell what a
// routine or a table draws, and to steer the next draw.

#include <cstdint>

class GeneratorModel {
 public:
  static constexpr uint32_t kMultiplier = 214013u;
  static constexpr uint32_t kIncrement = 2531011u;

  explicit GeneratorModel(uint32_t seed = 1) : m_state(seed) {}

  int Next() {
    m_state = m_state * kMultiplier + kIncrement;
    return static_cast<int>((m_state >> 16) & 32767u);
  }

  // The state from which one step reaches state.
  static uint32_t StateBefore(uint32_t state) {
    return (state - kIncrement) * Inverse(kMultiplier);
  }

 private:
  // The multiplicative inverse modulo 2^32 of an odd a: Newton's iteration doubles the correct
  // low bits each step.
  static uint32_t Inverse(uint32_t a) {
    uint32_t x = a;
    for (int i = 0; i < 5; ++i) x *= 2u - a * x;
    return x;
  }

  uint32_t m_state;
};
