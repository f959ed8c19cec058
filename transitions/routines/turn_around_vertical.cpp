/*
 * Draws a turning card whose face is the old picture or the new one, as the current pose decides.
 * Begin allocates one plan per stage column, each frame refills all of them from its own pose and
 * passes them to DrawColumns, and End frees them. A frame that finds no plans for its size shows
 * the new picture whole.
 */
#include <cstdint>
#include <memory>
#include <new>

#include "transitions/routines/perspective_card.h"
#include "transitions/routines/perspective_frame.h"
#include "transitions/routines/perspective_span.h"
#include "transitions/transition_routines.h"

// The picture turns about its vertical centre line. The card's lines are stage columns, so the
// frame is drawn row by row through one plan per column, kept from Begin to End.
namespace {

using perspective::ColumnPlan;

struct TurnState {
  std::unique_ptr<ColumnPlan[]> plans;
  int32_t width = 0;
  int32_t height = 0;
};

TurnState g_turn;

}  // namespace

int32_t TurnAroundVerticalTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase == EFFECT_BEGIN) {
    g_turn = TurnState{};
    if (!block || block->width <= 0 || block->height <= 0) return 0;
    // If memory runs out, plans stays null and both sizes stay 0; Begin still returns 0, and the
    // frames fall back to the new picture.
    g_turn.plans.reset(new (std::nothrow) ColumnPlan[static_cast<size_t>(block->width)]);
    if (g_turn.plans) {
      g_turn.width = block->width;
      g_turn.height = block->height;
    }
    return 0;
  }
  if (phase == EFFECT_END) {
    g_turn = TurnState{};
    return 0;
  }
  if (phase != EFFECT_FRAME || !perspective::CanDraw(block)) return 0;

  // The loop below writes one plan per column of this block, so a width larger than Begin's would
  // run past the array.
  const bool prepared =
      g_turn.plans && g_turn.width == block->width && g_turn.height == block->height;
  if (!prepared || block->frames <= 0 || block->frame >= block->frames) {
    perspective::ShowNew(*block);
    return 0;
  }
  const int32_t w = block->width;
  const int32_t h = block->height;
  // The checks above leave frames positive and frame below it, so x stays under 1: frame 5 of 20
  // gives 0.25.
  const double x = static_cast<double>(block->frame) / static_cast<double>(block->frames);
  const perspective::CardPose pose = perspective::PoseCard(x, w / 2, h / 2, 5 * w, true);
  ColumnPlan* plans = g_turn.plans.get();
  for (int32_t column = 0; column < w; ++column) {
    const perspective::CardLine line = perspective::PlanCardLine(pose, column);
    plans[column].span = line.span;
    plans[column].sourceColumn = line.sourceLine;
  }
  const uint8_t* card = pose.showsNew ? block->newPixels : block->oldPixels;
  perspective::DrawColumns(block->framePixels, card, nullptr, w, h, plans);
  return 0;
}
