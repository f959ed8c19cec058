#include <cstdint>

#include "transitions/routines/perspective/card_pose.h"
#include "transitions/routines/perspective/column_plans.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

// The picture turns about its vertical centre line. The card's lines are stage columns, so the
// frame is drawn row by row through one plan per column, kept from Begin to End.
namespace {

perspective::ColumnPlans g_columns;

}  // namespace

int32_t TurnAroundVerticalTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase == EFFECT_BEGIN) {
    if (block)
      g_columns.Allocate(block->width, block->height);
    else
      g_columns.Release();
    return 0;
  }
  if (phase == EFFECT_END) {
    g_columns.Release();
    return 0;
  }
  StageView stage;
  if (phase != EFFECT_FRAME || !TakeStageView(block, &stage)) return 0;

  const bool prepared = g_columns.Fits(block->width, block->height);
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
    g_columns.Set(column, line.sourceLine, line.span);
  }
  const uint8_t* card = pose.showsNew ? block->newPixels : block->oldPixels;
  g_columns.Draw(block->framePixels, card, nullptr);
  return 0;
}
