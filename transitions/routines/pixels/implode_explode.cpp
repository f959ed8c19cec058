// Old blocks gather into the centre while new blocks come out of it, on black.

#include <cstring>

#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/routines/pixels/gathered_blocks.h"
#include "transitions/transition_routines.h"

// Reserves room at the first phase for the same block side that the frames compute again, then
// builds each frame whole from the call block. The end frames are plain copies; those between are
// two passes over black.
int32_t ImplodeExplodeTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME && phase != EFFECT_BEGIN) return 0;
  if (!HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (phase == EFFECT_BEGIN) {
    ReserveGatheredBlocks(stage, BlockSideDividing(block->parameter, stage.width, stage.height));
    return 0;
  }
  const int32_t p = StageView::PercentOf(block->frame, block->frames);
  if (p == 0 || p >= 100) {
    std::memcpy(stage.framePixels, p == 0 ? stage.oldPixels : stage.newPixels, stage.Bytes());
    return 0;
  }
  std::memset(stage.framePixels, 0, stage.Bytes());
  const int32_t side = BlockSideDividing(block->parameter, stage.width, stage.height);
  // At p = 45 the old blocks stand at 45/90 of their distance and the new at 35/90. From 10 to 90
  // both are drawn, new over old.
  if (p <= 90) DrawGatheredBlocks(stage, stage.oldPixels, side, 90 - p, 90);
  if (p >= 10) DrawGatheredBlocks(stage, stage.newPixels, side, p - 10, 90);
  return 0;
}
