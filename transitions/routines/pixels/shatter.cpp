// The old picture breaks into square blocks that fall and drift apart under an accelerating pull,
// uncovering the new picture.

#include <algorithm>
#include <cstring>

#include "effects/effect_random.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/routines/pixels/rect_copy.h"
#include "transitions/routines/pixels/shatter_fall.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct ShatterState {
  StageView stage;
  int32_t side = 1;
  ShatterFall fall;
};

ShatterState& State() { return RoutineState<ShatterState>(); }

void Begin(const EffectCallBlock* block) {
  ShatterState& kept = State();
  kept.fall.Release();
  if (!TakeStageView(block, &kept.stage, 2)) return;
  kept.side = BlockSideDividing(block->parameter, kept.stage.width, kept.stage.height);
  EffectSeed(EffectClockMs());
  kept.fall.Build(kept.stage.Pixels() / static_cast<size_t>(kept.side), kept.stage.width,
                  kept.stage.height);
}

void Frame(const EffectCallBlock* block) {
  ShatterState& kept = State();
  if (!kept.fall.Ready()) {
    ShowComingPicture(block);
    return;
  }
  if (block->frame == 0) {
    std::memcpy(kept.stage.framePixels, kept.stage.oldPixels, kept.stage.Bytes());
    return;
  }
  std::memcpy(kept.stage.framePixels, kept.stage.newPixels, kept.stage.Bytes());
  const int32_t g = ShatterPull(block->frame, block->frames);
  // Locals, not the state: the pixel stores could alias it, and its fields would be read again
  // after every block.
  const StageView stage = kept.stage;
  const int32_t* fallX = kept.fall.XList();
  const int32_t* fallY = kept.fall.YList();
  const int32_t w = stage.width;
  const int32_t h = stage.height;
  const int32_t s = kept.side;
  const int32_t blocksPerRow = w / s;
  // Blocks counted from the top left of the screen, b from the right edge; rows below are from
  // the top of the screen until they are turned into buffer rows.
  for (int32_t a = 0; a < h / s; ++a) {
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      const size_t k = static_cast<size_t>(a) * blocksPerRow + b;
      int32_t r = a * s + ShatterShift(fallY[k], g);
      if (r <= 0 || r >= h) continue;
      r = std::min(r, h - s);
      int32_t u = b * s + ShatterShift(fallX[k] - w, g);
      if (u <= 0 || u >= w) continue;
      u = std::min(u + s / 2, w);
      const int32_t columns = std::min(u, s);
      // Screen rows a*s .. a*s+s-1 are buffer rows h-a*s-s .. h-a*s-1.
      CopyPixelRect(stage, stage.oldPixels, w - (b + 1) * s, h - a * s - s, columns, s, w - u,
                    h - r - s);
    }
  }
}

}  // namespace

int32_t ShatterTransition(uint32_t phase, EffectCallBlock* block) {
  ShatterState& kept = State();
  return RunPhases(phase, block, Begin, Frame, [&kept] { kept.fall.Release(); });
}
