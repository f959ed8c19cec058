#pragma once
// What every transition routine sees: its phase and its call block. Routines are plain
// functions reached through the transition table.

#include <cstdint>

#include "effects/effect_phase.h"

// The block a transition routine receives. Pixels are 24-bit blue-green-red, bottom-up, rows of
// exactly width * 3 bytes.
struct EffectCallBlock {
  uint32_t size = 64;  // the block's declared size, always 64
  uint8_t* oldPixels = nullptr;
  uint8_t* newPixels = nullptr;
  uint8_t* framePixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frame = 0;   // i, 0 to frames
  int32_t frames = 0;  // N
  uint16_t direction = 0;
  uint16_t reserved[3] = {0, 0, 0};
  int32_t parameter = 0;
};

using EffectRoutine = int32_t (*)(uint32_t phase, EffectCallBlock* block);
