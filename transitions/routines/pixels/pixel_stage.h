#pragma once
// The three stage buffers as a pixel routine sees them, taken from a call block.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transitions/transition_call_block.h"

struct PixelStage {
  const uint8_t* oldPixels = nullptr;
  const uint8_t* newPixels = nullptr;
  uint8_t* framePixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;

  size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
  size_t Pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  size_t Bytes() const { return Pixels() * 3; }
};

// False when the block has no buffers or the stage is smaller than minimum x minimum.
inline bool TakePixelStage(const EffectCallBlock* block, PixelStage* stage, int32_t minimum = 1) {
  if (!block || !block->oldPixels || !block->newPixels || !block->framePixels) return false;
  if (block->width < minimum || block->height < minimum) return false;
  stage->oldPixels = block->oldPixels;
  stage->newPixels = block->newPixels;
  stage->framePixels = block->framePixels;
  stage->width = block->width;
  stage->height = block->height;
  return true;
}

// What a routine shows when it has no working state: the coming picture.
inline void ShowComingPicture(const EffectCallBlock* block) {
  PixelStage stage;
  if (TakePixelStage(block, &stage)) std::memcpy(stage.framePixels, stage.newPixels, stage.Bytes());
}

// x = i / N in double precision.
inline double FrameProgress(const EffectCallBlock* block) {
  return static_cast<double>(block->frame) / static_cast<double>(block->frames);
}

// p = (i * 100) / N in whole percent, truncated.
inline int32_t FramePercent(const EffectCallBlock* block) {
  return static_cast<int32_t>(static_cast<int64_t>(block->frame) * 100 / block->frames);
}
