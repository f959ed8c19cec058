// The old picture breaks into blocks that gather toward the centre lines over the new picture,
// shaking as they go.

#include <cstring>

#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/routines/pixels/gathered_blocks.h"
#include "transitions/transition_routines.h"

int32_t ImplodeTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME && phase != EFFECT_BEGIN) return 0;
  if (!HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (phase == EFFECT_BEGIN) {
    ReserveGatheredBlocks(stage, BlockSideDividing(block->parameter, stage.width, stage.height));
    return 0;
  }
  const int32_t p = StageView::PercentOf(block->frame, block->frames);
  if (p == 0) {
    std::memcpy(stage.framePixels, stage.oldPixels, stage.Bytes());
    return 0;
  }
  std::memcpy(stage.framePixels, stage.newPixels, stage.Bytes());
  if (p >= 100) return 0;
  const int32_t side = BlockSideDividing(block->parameter, stage.width, stage.height);
  DrawGatheredBlocks(stage, stage.oldPixels, side, 100 - p, 100);
  return 0;
}
