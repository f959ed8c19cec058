/*
 * Keeps one generator state that EffectRand steps, EffectSeed replaces and EffectRandomRun copies
 * out and writes back, beside a millisecond clock that can be pinned.
 */
#include "effects/effect_random.h"

#include <chrono>

namespace {
uint32_t g_state = 1;
int64_t g_pinnedClock = -1;
const auto g_processStart = std::chrono::steady_clock::now();
}  // namespace

int EffectRand() {
  g_state = g_state * 214013u + 2531011u;
  return static_cast<int>((g_state >> 16) & 32767u);
}

void EffectSeed(uint32_t seed) { g_state = seed; }

uint32_t EffectClockMs() {
  if (g_pinnedClock >= 0) return static_cast<uint32_t>(g_pinnedClock);
  auto elapsed = std::chrono::steady_clock::now() - g_processStart;
  return static_cast<uint32_t>(
      std::chrono::duration_cast<std::chrono::milliseconds>(elapsed).count());
}

void EffectPinClockMs(int64_t milliseconds) { g_pinnedClock = milliseconds; }

EffectRandomRun::EffectRandomRun() : m_state(g_state) {}

// Overwrites the shared state, so draws or seeds made through EffectRand or EffectSeed during the
// run are lost.
EffectRandomRun::~EffectRandomRun() { g_state = m_state; }
