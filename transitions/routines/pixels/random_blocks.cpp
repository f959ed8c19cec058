// Square blocks switch from the old to the new picture in a random order.

#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/pixels/block_side.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

namespace {

StageView g_stage;
int32_t g_side = 1;
int32_t g_columns = 0;  // blocks per block row
int32_t g_rows = 0;     // block rows
std::unique_ptr<uint8_t[]> g_thresholds;  // percent at which each block turns, row by row from the bottom left

void Begin(const EffectCallBlock* block) {
  g_thresholds.reset();
  if (!TakeStageView(block, &g_stage)) return;
  g_side = BlockSideDividing(block->parameter, g_stage.width, g_stage.height);
  g_columns = g_stage.width / g_side;
  g_rows = g_stage.height / g_side;
  const size_t count = static_cast<size_t>(g_columns) * static_cast<size_t>(g_rows);
  std::unique_ptr<uint8_t[]> thresholds(new (std::nothrow) uint8_t[count]);
  if (!thresholds) return;
  for (size_t k = 0; k < count; ++k) thresholds[k] = static_cast<uint8_t>(EffectRand() % 100);
  g_thresholds = std::move(thresholds);
}

void Frame(const EffectCallBlock* block) {
  if (!g_thresholds) {
    ShowComingPicture(block);
    return;
  }
  const int32_t p = StageView::PercentOf(block->frame, block->frames);
  if (p == 0 || p >= 100) {
    std::memcpy(g_stage.framePixels, p == 0 ? g_stage.oldPixels : g_stage.newPixels, g_stage.Bytes());
    return;
  }
  const size_t stride = g_stage.RowBytes();
  const size_t blockBytes = static_cast<size_t>(g_side) * 3;
  const uint8_t* threshold = g_thresholds.get();
  for (int32_t a = 0; a < g_rows; ++a, threshold += g_columns) {
    const size_t rowStart = static_cast<size_t>(a) * g_side * stride;
    // Neighbouring blocks that show the same picture are copied as one span.
    int32_t b = 0;
    while (b < g_columns) {
      const bool showsOld = p < threshold[b];
      int32_t end = b + 1;
      while (end < g_columns && (p < threshold[end]) == showsOld) ++end;
      const uint8_t* from = (showsOld ? g_stage.oldPixels : g_stage.newPixels) + rowStart + b * blockBytes;
      uint8_t* to = g_stage.framePixels + rowStart + b * blockBytes;
      const size_t span = static_cast<size_t>(end - b) * blockBytes;
      for (int32_t r = 0; r < g_side; ++r) std::memcpy(to + r * stride, from + r * stride, span);
      b = end;
    }
  }
}

}  // namespace

int32_t RandomBlocksTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, [] { g_thresholds.reset(); });
}
