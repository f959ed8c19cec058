#pragma once
// The shared generator drawn inline. EffectRand is a call away with its state in memory, so one
// draw costs more than copying a small block. Its state is not exposed, but four draws fix it:
// each value shows bits 16 to 30 of a state, and bit 31 never reaches a value. The draws then go
// on from a copy in a register, and the copy is handed back when they end.

#include <cstdint>

#include "transitions/effect_random.h"

namespace draw_rule {
constexpr uint32_t kMultiplier = 214013u;
constexpr uint32_t kIncrement = 2531011u;
// Two steps at once, so that a pair of draws costs one step of latency.
constexpr uint32_t kMultiplier2 = kMultiplier * kMultiplier;
constexpr uint32_t kIncrement2 = kMultiplier * kIncrement + kIncrement;
constexpr int32_t ValueOf(uint32_t state) { return static_cast<int32_t>((state >> 16) & 32767u); }
}  // namespace draw_rule

// The states, bit 31 clear, from which the next four draws give values; returns how many there
// are and writes up to two. More than one has a chance of about 2^-29.
int StatesGiving(const int32_t values[4], uint32_t states[2]);

// Four draws taken through the shared generator, and whether they fixed its state.
struct TakenDraws {
  int32_t values[4];
  uint32_t state = 0;  // before the first of them, when known
  bool known = false;

  TakenDraws() {
    for (int32_t& v : values) v = EffectRand();
    uint32_t states[2] = {0, 0};
    known = StatesGiving(values, states) == 1;
    state = states[0];
  }
};

// Draws from a known state, replaying the taken ones; the shared generator gets the state back.
class InlineDraws {
 public:
  explicit InlineDraws(const TakenDraws& taken) : m_state(taken.state) {}
  ~InlineDraws() { EffectSeed(m_state); }
  InlineDraws(const InlineDraws&) = delete;
  InlineDraws& operator=(const InlineDraws&) = delete;

  void NextPair(int32_t* first, int32_t* second) {
    const uint32_t middle = m_state * draw_rule::kMultiplier + draw_rule::kIncrement;
    m_state = m_state * draw_rule::kMultiplier2 + draw_rule::kIncrement2;
    *first = draw_rule::ValueOf(middle);
    *second = draw_rule::ValueOf(m_state);
  }

 private:
  uint32_t m_state;
};

// Draws through the shared generator, the taken ones first: for the rare state left open, and
// for work too small to take four draws.
class CalledDraws {
 public:
  CalledDraws() = default;
  explicit CalledDraws(const TakenDraws& taken) : m_taken(&taken) {}

  void NextPair(int32_t* first, int32_t* second) {
    *first = Next();
    *second = Next();
  }

 private:
  int32_t Next() { return m_taken && m_used < 4 ? m_taken->values[m_used++] : EffectRand(); }
  const TakenDraws* m_taken = nullptr;
  int m_used = 0;
};
