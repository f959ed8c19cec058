#pragma once
// What every effect routine sees: its phase and its call block. Routines are plain functions
// reached through the effect tables (transitions/effects.h).

#include <cstdint>

enum EffectPhase : uint32_t {
  EFFECT_BEGIN = 0,
  EFFECT_END = 1,
  EFFECT_FRAME = 3,
};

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
