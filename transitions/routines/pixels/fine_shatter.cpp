// The old picture breaks into 2 x 2 pieces that fall and scatter, uncovering the new picture.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/pixels/shatter_fall.h"
#include "transitions/routines/pixels/shatter_landing_kernels.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

namespace {

StageView g_stage;
ShatterFall g_fall;
// Where pieces that left the stage are written, two rows of one piece, so that the frame loop
// has no unpredictable branch.
std::unique_ptr<uint8_t[]> g_offStage;
// Landings of one block row, rebuilt row by row.
std::unique_ptr<uint32_t[]> g_landings;

void Release() {
  g_fall.Release();
  g_offStage.reset();
  g_landings.reset();
}

void Begin(const EffectCallBlock* block) {
  Release();
  // Below 4 columns a piece pushed to u = 2 would land left of the stage. Landings are 32-bit
  // offsets.
  if (!TakeStageView(block, &g_stage, 2) || g_stage.width < 4 || g_stage.Bytes() >= UINT32_MAX) return;
  EffectSeed(EffectClockMs());
  g_offStage.reset(new (std::nothrow) uint8_t[g_stage.RowBytes() + 6]);
  g_landings.reset(new (std::nothrow) uint32_t[static_cast<size_t>(g_stage.width / 2)]);
  if (!g_offStage || !g_landings) return;
  g_fall.Build(g_stage.Pixels() / 4, g_stage.width, g_stage.height);
}

void Frame(const EffectCallBlock* block) {
  if (!g_fall.Ready()) {
    ShowComingPicture(block);
    return;
  }
  if (block->frame == 0) {
    std::memcpy(g_stage.framePixels, g_stage.oldPixels, g_stage.Bytes());
    return;
  }
  std::memcpy(g_stage.framePixels, g_stage.newPixels, g_stage.Bytes());
  const int32_t g = ShatterPull(block->frame, block->frames);
  const int32_t w = g_stage.width;
  const int32_t h = g_stage.height;
  const size_t stride = g_stage.RowBytes();
  const int32_t pieces = w / 2;
  uint8_t* frame = g_stage.framePixels;
  uint32_t* landings = g_landings.get();
  // The upper row of a piece; the lower row lies one stride below it.
  uint8_t* const offStage = g_offStage.get() + stride;
  for (int32_t a = 0; a < h / 2; ++a) {
    const size_t first = static_cast<size_t>(a) * pieces;
    ShatterLandings(landings, ShatterRow{g_fall.XList() + first, g_fall.YList() + first, pieces, a, g, w, h});
    // Piece b's upper row is at column w - 2b - 2 of screen row 2a.
    const uint8_t* top = g_stage.oldPixels + static_cast<size_t>(h - 1 - 2 * a) * stride + (stride - 6);
    for (int32_t b = 0; b < pieces; ++b, top -= 6) {
      uint8_t* toTop = landings[b] == kOffStage ? offStage : frame + landings[b];
      std::memcpy(toTop, top, 6);
      std::memcpy(toTop - stride, top - stride, 6);
    }
  }
}

}  // namespace

int32_t FineShatterTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, Release);
}
