#pragma once
// The phases of an effect routine's life: Begin once, any number of Frames, End once.

#include <cstdint>

enum EffectPhase : uint32_t {
  EFFECT_BEGIN = 0,
  EFFECT_END = 1,
  EFFECT_FRAME = 3,
};
