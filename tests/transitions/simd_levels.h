#pragma once
// Runs a test body once at every SIMD level this processor runs, scalar first, with that level
// pinned, and pins the level that was in use again afterwards. Where the processor lacks a level
// the body simply does not run at it.

#include <initializer_list>

#include "platform/cpu_features.h"

inline const char* SimdLevelName(platform::SimdLevel level) {
  switch (level) {
    case platform::SimdLevel::kAvx2:
      return "avx2";
    case platform::SimdLevel::kSse2:
      return "sse2";
    case platform::SimdLevel::kScalar:
      break;
  }
  return "scalar";
}

template <class Body>
void ForEachSimdLevel(Body body) {
  using platform::SimdLevel;
  const SimdLevel inUse = platform::GetSimdLevel();
  const SimdLevel best = platform::BestSimdLevel();
  for (SimdLevel level : {SimdLevel::kScalar, SimdLevel::kSse2, SimdLevel::kAvx2}) {
    if (static_cast<int>(level) > static_cast<int>(best)) break;
    platform::PinSimdLevel(level);
    body(level);
  }
  platform::PinSimdLevel(inUse);
}
