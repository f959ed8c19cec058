#include <cstdint>

#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/perspective/card_pose.h"
#include "transitions/routines/perspective/resampled_span.h"
#include "transitions/transition_routines.h"

// The picture turns about its horizontal centre line. The card's lines are stage rows, each
// resampled along its length as it is drawn, so the routine keeps no state.
int32_t TurnAroundHorizontalTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frames <= 0 || block->frame >= block->frames) {
    stage.ShowNew();
    return 0;
  }
  const int32_t w = block->width;
  const int32_t h = block->height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const double x = static_cast<double>(block->frame) / static_cast<double>(block->frames);
  const perspective::CardPose pose = perspective::PoseCard(x, h / 2, w / 2, (25 * w) / 10, false);
  const uint8_t* card = pose.showsNew ? block->newPixels : block->oldPixels;
  for (int32_t row = 0; row < h; ++row) {
    const perspective::CardLine line = perspective::PlanCardLine(pose, row);
    perspective::DrawRow(block->framePixels + row * stride, card + line.sourceLine * stride,
                         nullptr, w, line.span);
  }
  return 0;
}
