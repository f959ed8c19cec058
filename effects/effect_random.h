#pragma once
// The one pseudo-random generator of the player window's thread, shared by the effect tables and
// the effect routines: state 1 until seeded, state = state * 214013 + 2531011, value
// (state >> 16) & 32767.

#include <cstdint>

int EffectRand();
void EffectSeed(uint32_t seed);
// Milliseconds since the process started: the seed that some routines take at Begin.
uint32_t EffectClockMs();
// Tests pin the clock so that the routines seeded from it repeat; a negative value lets it run.
void EffectPinClockMs(int64_t milliseconds);

// The shared generator borrowed for a tight loop: it draws from a copy in a register and hands
// the state back when it goes out of scope, so the sequence is exactly that of EffectRand.
class EffectRandomRun {
 public:
  EffectRandomRun();
  ~EffectRandomRun();
  EffectRandomRun(const EffectRandomRun&) = delete;
  EffectRandomRun& operator=(const EffectRandomRun&) = delete;

  int32_t Next() {
    m_state = m_state * kMultiplier + kIncrement;
    return ValueOf(m_state);
  }
  // Two draws for one step of latency.
  void NextPair(int32_t* first, int32_t* second) {
    const uint32_t middle = m_state * kMultiplier + kIncrement;
    m_state = m_state * (kMultiplier * kMultiplier) + (kMultiplier * kIncrement + kIncrement);
    *first = ValueOf(middle);
    *second = ValueOf(m_state);
  }

 private:
  static constexpr uint32_t kMultiplier = 214013u;
  static constexpr uint32_t kIncrement = 2531011u;
  static constexpr int32_t ValueOf(uint32_t state) {
    return static_cast<int32_t>((state >> 16) & 32767u);
  }
  uint32_t m_state;
};
