#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

// The old picture until half time (integer half of N), then the new one.
int32_t CutTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (phase != EFFECT_FRAME || !TakeStageView(block, &stage)) return 0;
  if (block->frame < block->frames / 2) {
    stage.ShowOld();
  } else {
    stage.ShowNew();
  }
  return 0;
}
