/*
 * Turns a transition's phase calls into renderer calls, carrying the stage and preset between them
 * in kept. TakePhase absorbs phases other than Frame, so the drawing below it runs for Frame
 * alone.
 */
#include "transitions/routines/pages/page_routine.h"

namespace {

// Begin and End; false for the Frame phase, which the caller draws.
bool TakePhase(uint32_t phase, EffectCallBlock* block, PageCylinderRenderer& renderer,
               PageRoutineState& kept) {
  if (phase == EFFECT_BEGIN) {
    renderer.BuildSaturation();
    // A failed take leaves begun false, and Frame then falls back to the coming picture.
    kept.begun = TakeStageView(block, &kept.stage);
    return true;
  }
  if (phase == EFFECT_END) kept.begun = false;
  return phase != EFFECT_FRAME;
}

}  // namespace

int32_t RunWholePage(uint32_t phase, EffectCallBlock* block, PageCylinderRenderer& renderer,
                     PageRoutineState& kept, const PageCylinder* presets, int32_t presetCount) {
  // Advancing at End keeps one preset for all frames of a use; with 14 presets, 13 wraps to 0.
  if (phase == EFFECT_END) kept.cursor = (kept.cursor + 1) % presetCount;
  if (TakePhase(phase, block, renderer, kept)) return 0;
  if (!kept.begun || block->frames <= 0) {
    ShowComingPicture(block);
    return 0;
  }
  renderer.Render(PageStageRegion(kept.stage), presets[kept.cursor], block->frame, block->frames);
  return 0;
}

int32_t RunQuarteredPage(uint32_t phase, EffectCallBlock* block, PageCylinderRenderer& renderer,
                         PageRoutineState& kept, const PageCylinder (&quarters)[4]) {
  if (TakePhase(phase, block, renderer, kept)) return 0;
  if (!kept.begun || block->frames <= 0) {
    ShowComingPicture(block);
    return 0;
  }
  // The index picks both region and cylinder, so the two orders must agree.
  for (int quarter = 0; quarter < 4; ++quarter)
    renderer.Render(PageQuarterRegion(kept.stage, quarter), quarters[quarter], block->frame,
                    block->frames);
  return 0;
}
