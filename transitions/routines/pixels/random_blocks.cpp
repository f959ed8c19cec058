// Square blocks switch from the old to the new picture in a random order.

#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct RandomBlocksState {
  StageView stage;
  int32_t side = 1;
  int32_t columns = 0;  // blocks per block row
  int32_t rows = 0;     // block rows
  // The percent at which each block turns, row by row from the bottom left.
  std::unique_ptr<uint8_t[]> thresholds;
};

RandomBlocksState& State() { return RoutineState<RandomBlocksState>(); }

void Begin(const EffectCallBlock* block) {
  RandomBlocksState& kept = State();
  kept.thresholds.reset();
  if (!TakeStageView(block, &kept.stage)) return;
  kept.side = BlockSideDividing(block->parameter, kept.stage.width, kept.stage.height);
  kept.columns = kept.stage.width / kept.side;
  kept.rows = kept.stage.height / kept.side;
  const size_t count = static_cast<size_t>(kept.columns) * static_cast<size_t>(kept.rows);
  std::unique_ptr<uint8_t[]> thresholds(new (std::nothrow) uint8_t[count]);
  if (!thresholds) return;
  for (size_t k = 0; k < count; ++k) thresholds[k] = static_cast<uint8_t>(EffectRand() % 100);
  kept.thresholds = std::move(thresholds);
}

void Frame(const EffectCallBlock* block) {
  RandomBlocksState& kept = State();
  if (!kept.thresholds) {
    ShowComingPicture(block);
    return;
  }
  const int32_t p = StageView::PercentOf(block->frame, block->frames);
  if (p == 0 || p >= 100) {
    std::memcpy(kept.stage.framePixels, p == 0 ? kept.stage.oldPixels : kept.stage.newPixels,
                kept.stage.Bytes());
    return;
  }
  const size_t stride = kept.stage.RowBytes();
  const size_t blockBytes = static_cast<size_t>(kept.side) * 3;
  const uint8_t* threshold = kept.thresholds.get();
  for (int32_t a = 0; a < kept.rows; ++a, threshold += kept.columns) {
    const size_t rowStart = static_cast<size_t>(a) * kept.side * stride;
    // Neighbouring blocks that show the same picture are copied as one span.
    int32_t b = 0;
    while (b < kept.columns) {
      const bool showsOld = p < threshold[b];
      int32_t end = b + 1;
      while (end < kept.columns && (p < threshold[end]) == showsOld) ++end;
      const uint8_t* from =
          (showsOld ? kept.stage.oldPixels : kept.stage.newPixels) + rowStart + b * blockBytes;
      uint8_t* to = kept.stage.framePixels + rowStart + b * blockBytes;
      const size_t span = static_cast<size_t>(end - b) * blockBytes;
      for (int32_t r = 0; r < kept.side; ++r) std::memcpy(to + r * stride, from + r * stride, span);
      b = end;
    }
  }
}

}  // namespace

int32_t RandomBlocksTransition(uint32_t phase, EffectCallBlock* block) {
  RandomBlocksState& kept = State();
  return RunPhases(phase, block, Begin, Frame, [&kept] { kept.thresholds.reset(); });
}
