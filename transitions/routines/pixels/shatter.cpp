// The old picture breaks into square blocks that fall and drift apart under an accelerating pull,
// uncovering the new picture.

#include <algorithm>
#include <cstring>

#include "effects/effect_random.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/routines/pixels/rect_copy.h"
#include "transitions/routines/pixels/shatter_fall.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

namespace {

StageView g_stage;
int32_t g_side = 1;
ShatterFall g_fall;

void Begin(const EffectCallBlock* block) {
  g_fall.Release();
  if (!TakeStageView(block, &g_stage, 2)) return;
  g_side = BlockSideDividing(block->parameter, g_stage.width, g_stage.height);
  EffectSeed(EffectClockMs());
  g_fall.Build(g_stage.Pixels() / static_cast<size_t>(g_side), g_stage.width, g_stage.height);
}

void Frame(const EffectCallBlock* block) {
  if (!g_fall.Ready()) {
    ShowComingPicture(block);
    return;
  }
  if (block->frame == 0) {
    std::memcpy(g_stage.framePixels, g_stage.oldPixels, g_stage.Bytes());
    return;
  }
  std::memcpy(g_stage.framePixels, g_stage.newPixels, g_stage.Bytes());
  const int32_t g = ShatterPull(block->frame, block->frames);
  const int32_t w = g_stage.width;
  const int32_t h = g_stage.height;
  const int32_t s = g_side;
  const int32_t blocksPerRow = w / s;
  // Blocks counted from the top left of the screen, b from the right edge; rows below are from
  // the top of the screen until they are turned into buffer rows.
  for (int32_t a = 0; a < h / s; ++a) {
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      const size_t k = static_cast<size_t>(a) * blocksPerRow + b;
      int32_t r = a * s + ShatterShift(g_fall.Y(k), g);
      if (r <= 0 || r >= h) continue;
      r = std::min(r, h - s);
      int32_t u = b * s + ShatterShift(g_fall.X(k) - w, g);
      if (u <= 0 || u >= w) continue;
      u = std::min(u + s / 2, w);
      const int32_t columns = std::min(u, s);
      // Screen rows a*s .. a*s+s-1 are buffer rows h-a*s-s .. h-a*s-1.
      CopyPixelRect(g_stage, g_stage.oldPixels, w - (b + 1) * s, h - a * s - s, columns, s, w - u, h - r - s);
    }
  }
}

}  // namespace

int32_t ShatterTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, [] { g_fall.Release(); });
}
