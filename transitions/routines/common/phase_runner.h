#pragma once
// The life of a routine with working state: begin(block) once, any number of frame(block), end()
// once. Other phase codes do nothing.

#include <cstdint>

#include "transitions/transition_call_block.h"

template <class Begin, class Frame, class End>
int32_t RunPhases(uint32_t phase, const EffectCallBlock* block, Begin begin, Frame frame, End end) {
  switch (phase) {
    case EFFECT_BEGIN:
      begin(block);
      break;
    case EFFECT_FRAME:
      frame(block);
      break;
    case EFFECT_END:
      end();
      break;
    default:
      break;
  }
  return 0;
}
