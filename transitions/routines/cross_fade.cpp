#include "transitions/routines/sliding_blend.h"
#include "transitions/routines/sliding_rows.h"
#include "transitions/transition_routines.h"

// Every byte moves from old to new by a = (i * 256) / N 256ths: o + (((n - o) * a) >> 8).
int32_t CrossFadeTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  Stage stage;
  if (phase != EFFECT_FRAME || !StageOf(block, stage)) return 0;
  if (!FrameCountUsable(block)) {
    ShowNew(stage);
    return 0;
  }
  const int64_t weight = MulDiv(block->frame, 256, block->frames);
  if (weight <= 0) {
    ShowOld(stage);
    return 0;
  }
  if (weight >= 256) {
    ShowNew(stage);
    return 0;
  }
  BlendBytes(stage.framePixels, stage.oldPixels, stage.newPixels, stage.Bytes(),
             static_cast<uint16_t>(weight));
  return 0;
}
