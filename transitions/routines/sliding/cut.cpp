#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

// The old picture until half time (integer half of N), then the new one.
int32_t CutTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frame < block->frames / 2) {
    stage.ShowOld();
  } else {
    stage.ShowNew();
  }
  return 0;
}
