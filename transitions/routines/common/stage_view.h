#pragma once
// The stage as a routine sees it: the old, new and frame pixels (24-bit blue-green-red, bottom-up,
// rows of width * 3 bytes), the size and the progress, frame i of N.

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transitions/transition_call_block.h"

struct StageView {
  const uint8_t* oldPixels = nullptr;
  const uint8_t* newPixels = nullptr;
  uint8_t* framePixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t frame = 0;   // i
  int32_t frames = 0;  // N

  size_t RowBytes() const { return static_cast<size_t>(width) * 3; }
  size_t Pixels() const { return static_cast<size_t>(width) * static_cast<size_t>(height); }
  size_t Bytes() const { return Pixels() * 3; }
  const uint8_t* OldRow(int32_t row) const {
    return oldPixels + static_cast<size_t>(row) * RowBytes();
  }
  const uint8_t* NewRow(int32_t row) const {
    return newPixels + static_cast<size_t>(row) * RowBytes();
  }
  uint8_t* FrameRow(int32_t row) const {
    return framePixels + static_cast<size_t>(row) * RowBytes();
  }

  void ShowOld() const { std::memcpy(framePixels, oldPixels, Bytes()); }
  void ShowNew() const { std::memcpy(framePixels, newPixels, Bytes()); }

  // x = i / N in double precision.
  double Progress() const { return ProgressOf(frame, frames); }
  // p = (i * 100) / N in whole percent, truncated.
  int32_t Percent() const { return PercentOf(frame, frames); }

  // The same for a view kept from Begin, at the frame of a later call.
  static double ProgressOf(int32_t i, int32_t n) {
    return static_cast<double>(i) / static_cast<double>(n);
  }
  static int32_t PercentOf(int32_t i, int32_t n) {
    return static_cast<int32_t>(static_cast<int64_t>(i) * 100 / n);
  }
};

// False when the block has no buffers or the stage is smaller than minimum x minimum.
inline bool HasStage(const EffectCallBlock* block, int32_t minimum = 1) {
  return block && block->oldPixels && block->newPixels && block->framePixels &&
         block->width >= minimum && block->height >= minimum;
}

// The view of a block that HasStage accepts.
inline StageView ViewOf(const EffectCallBlock& block) {
  return StageView{block.oldPixels, block.newPixels, block.framePixels, block.width,
                   block.height,    block.frame,     block.frames};
}

// Both at once, for a routine that keeps the view.
inline bool TakeStageView(const EffectCallBlock* block, StageView* view, int32_t minimum = 1) {
  if (!HasStage(block, minimum)) return false;
  *view = ViewOf(*block);
  return true;
}

// What a routine shows when it has no working state: the coming picture.
inline void ShowComingPicture(const EffectCallBlock* block) {
  StageView view;
  if (TakeStageView(block, &view)) view.ShowNew();
}
