#include <array>
#include <cstdint>
#include <cstring>

#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

// The old picture's top left corner folds over along a 45 degree line. In screen coordinates
// (X from the left, Y from the top) pixels with X + Y < n show the new picture, and each old
// pixel (X, Y) of that corner lands mirrored at (n - Y, n - 1 - X), lightened. The frame is
// written row by row: a screen row Y' gets the new picture left of the line, then old pixels,
// with the flap over the columns n - h < X' <= n when old column n - 1 - Y' exists; the flap of
// one row reads one old column, rows n - X' from the top.
namespace {

constexpr std::array<uint8_t, 256> MakeLightened() {
  std::array<uint8_t, 256> table{};
  for (int v = 0; v < 256; ++v) table[v] = static_cast<uint8_t>(v < 160 ? v + 96 : 255);
  return table;
}

constexpr std::array<uint8_t, 256> kLightened = MakeLightened();

int64_t Clamp(int64_t value, int64_t lo, int64_t hi) {
  return value < lo ? lo : (value > hi ? hi : value);
}

void DrawScreenRow(const EffectCallBlock& block, int64_t n, int32_t screenRow) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int32_t row = h - 1 - screenRow;  // buffer rows run bottom-up
  uint8_t* frameRow = block.framePixels + row * stride;
  const uint8_t* oldRow = block.oldPixels + row * stride;

  const int64_t newEnd = Clamp(n - screenRow, 0, w);  // columns X' < n - Y' are new
  std::memcpy(frameRow, block.newPixels + row * stride, static_cast<size_t>(newEnd) * 3);

  int64_t flapBegin = newEnd;
  int64_t flapEnd = newEnd;  // one past the flap's last column
  const int64_t sourceColumn = n - 1 - screenRow;
  if (sourceColumn >= 0 && sourceColumn < w) {
    flapBegin = Clamp(n - h + 1, newEnd, w);
    flapEnd = Clamp(n + 1, flapBegin, w);
  }
  std::memcpy(frameRow + newEnd * 3, oldRow + newEnd * 3,
              static_cast<size_t>(flapBegin - newEnd) * 3);
  std::memcpy(frameRow + flapEnd * 3, oldRow + flapEnd * 3, static_cast<size_t>(w - flapEnd) * 3);
  // Column X' takes old screen row n - X', that is buffer row h - 1 - n + X'.
  for (int64_t column = flapBegin; column < flapEnd; ++column) {
    const int64_t sourceRow = h - 1 - n + column;
    const uint8_t* pixel =
        block.oldPixels + sourceRow * static_cast<int64_t>(stride) + sourceColumn * 3;
    uint8_t* target = frameRow + column * 3;
    target[0] = kLightened[pixel[0]];
    target[1] = kLightened[pixel[1]];
    target[2] = kLightened[pixel[2]];
  }
}

}  // namespace

int32_t CornerFoldTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frames <= 0) {
    stage.ShowNew();
    return 0;
  }
  int64_t n = (static_cast<int64_t>(block->width) + block->height) * block->frame / block->frames;
  n = Clamp(n, 0, static_cast<int64_t>(block->width) + block->height);
  for (int32_t screenRow = 0; screenRow < block->height; ++screenRow)
    DrawScreenRow(*block, n, screenRow);
  return 0;
}
