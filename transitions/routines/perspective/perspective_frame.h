/*
 * Fills the frame with the whole old or new picture, taken as packed three-byte pixels.
 */
#pragma once
// Whole-picture moves shared by the perspective routines.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transitions/transition_call_block.h"

namespace perspective {

// Zero for an empty stage, which makes CanDraw refuse it. Widening before multiplying keeps large
// stages from overflowing 32 bits.
inline size_t PictureBytes(const EffectCallBlock& block) {
  if (block.width <= 0 || block.height <= 0) return 0;
  return static_cast<size_t>(block.width) * static_cast<size_t>(block.height) * 3;
}

inline void ShowOld(const EffectCallBlock& block) {
  std::memcpy(block.framePixels, block.oldPixels, PictureBytes(block));
}

inline void ShowNew(const EffectCallBlock& block) {
  std::memcpy(block.framePixels, block.newPixels, PictureBytes(block));
}

// ShowOld and ShowNew test no pointers themselves.
inline bool CanDraw(const EffectCallBlock* block) {
  return block && block->framePixels && block->oldPixels && block->newPixels &&
         PictureBytes(*block) > 0;
}

}  // namespace perspective
