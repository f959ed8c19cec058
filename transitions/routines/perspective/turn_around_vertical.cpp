#include <cstdint>

#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/perspective/card_pose.h"
#include "transitions/routines/perspective/column_plans.h"
#include "transitions/transition_routines.h"

// The picture turns about its vertical centre line. The card's lines are stage columns, so the
// frame is drawn row by row through one plan per column, kept from Begin to End.
namespace {

// What the routine keeps from Begin to End.
struct TurnAroundVerticalState {
  perspective::ColumnPlans columns;
};

TurnAroundVerticalState& State() { return RoutineState<TurnAroundVerticalState>(); }

}  // namespace

int32_t TurnAroundVerticalTransition(uint32_t phase, EffectCallBlock* block) {
  TurnAroundVerticalState& kept = State();
  if (phase == EFFECT_BEGIN) {
    if (block)
      kept.columns.Allocate(block->width, block->height);
    else
      kept.columns.Release();
    return 0;
  }
  if (phase == EFFECT_END) {
    kept.columns.Release();
    return 0;
  }
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);

  const bool prepared = kept.columns.Fits(block->width, block->height);
  if (!prepared || block->frames <= 0 || block->frame >= block->frames) {
    stage.ShowNew();
    return 0;
  }
  const int32_t w = block->width;
  const int32_t h = block->height;
  const double x = static_cast<double>(block->frame) / static_cast<double>(block->frames);
  const perspective::CardPose pose = perspective::PoseCard(x, w / 2, h / 2, 5 * w, true);
  for (int32_t column = 0; column < w; ++column) {
    const perspective::CardLine line = perspective::PlanCardLine(pose, column);
    kept.columns.Set(column, line.sourceLine, line.span);
  }
  const uint8_t* card = pose.showsNew ? block->newPixels : block->oldPixels;
  kept.columns.Draw(block->framePixels, card, nullptr);
  return 0;
}
