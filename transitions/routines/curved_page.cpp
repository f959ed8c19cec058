#include "transitions/transition_routines.h"

// Placeholder until the routine is written: shows the coming picture.
#include <cstring>

int32_t CurvedPageTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase == EFFECT_FRAME && block->framePixels && block->newPixels) {
    std::memcpy(block->framePixels, block->newPixels,
                static_cast<size_t>(block->width) * block->height * 3);
  }
  return 0;
}
