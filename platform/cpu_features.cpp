/*
 * Settles the SIMD level of the process and keeps it in one atomic. GetSimdLevel fills it on first
 * use from the detected level and the environment setting, and PinSimdLevel overwrites it.
 * Requests from either side pass through Clamp, so the stored level does not exceed what the
 * processor runs.
 */
#include "platform/cpu_features.h"

#include <atomic>
#include <cstdlib>
#include <cstring>

namespace platform {

namespace {

SimdLevel Detect() {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_cpu_init();
  // A processor with AVX2 but without FMA or BMI2 falls to SSE2.
  if (__builtin_cpu_supports("avx2") && __builtin_cpu_supports("fma") &&
      __builtin_cpu_supports("bmi2"))
    return SimdLevel::kAvx2;
  if (__builtin_cpu_supports("sse2")) return SimdLevel::kSse2;
#endif
  return SimdLevel::kScalar;
}

SimdLevel Clamp(SimdLevel level) {
  return static_cast<int>(level) > static_cast<int>(BestSimdLevel()) ? BestSimdLevel() : level;
}

// The one level of the process: -1 until first asked.
std::atomic<int>& LevelInUse() {
  static std::atomic<int> level{-1};
  return level;
}

}  // namespace

SimdLevel BestSimdLevel() {
  static const SimdLevel best = Detect();
  return best;
}

bool ParseSimdLevel(const char* text, SimdLevel* level) {
  if (text == nullptr) return false;
  if (std::strcmp(text, "scalar") == 0)
    *level = SimdLevel::kScalar;
  else if (std::strcmp(text, "sse2") == 0)
    *level = SimdLevel::kSse2;
  else if (std::strcmp(text, "avx2") == 0)
    *level = SimdLevel::kAvx2;
  else
    return false;
  return true;
}

SimdLevel GetSimdLevel() {
  int level = LevelInUse().load(std::memory_order_relaxed);
  if (level < 0) {
    SimdLevel chosen = BestSimdLevel();
    SimdLevel asked;
    // An unknown value keeps the best level: the setting caps speed, it never stops the program.
    if (ParseSimdLevel(std::getenv("BRONTAVEL_SIMD"), &asked)) chosen = Clamp(asked);
    int expected = -1;
    // Stores the choice only while the level is still -1, so a pin or another thread's choice made
    // meanwhile stays; the load after it returns whichever won.
    LevelInUse().compare_exchange_strong(expected, static_cast<int>(chosen));
    level = LevelInUse().load(std::memory_order_relaxed);
  }
  return static_cast<SimdLevel>(level);
}

void PinSimdLevel(SimdLevel level) {
  LevelInUse().store(static_cast<int>(Clamp(level)), std::memory_order_relaxed);
}

}  // namespace platform
