// The old picture breaks into 2 x 2 pieces that fall and scatter, uncovering the new picture.

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/shatter_fall.h"
#include "transitions/routines/pixels/shatter_landing_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct FineShatterState {
  StageView stage;
  ShatterFall fall;
  // Where pieces that left the stage are written, two rows of one piece, so that the frame loop
  // has no unpredictable branch.
  std::unique_ptr<uint8_t[]> offStage;
  // Landings of one block row, rebuilt row by row.
  std::unique_ptr<uint32_t[]> landings;
};

FineShatterState& State() { return RoutineState<FineShatterState>(); }

void Release() {
  FineShatterState& kept = State();
  kept.fall.Release();
  kept.offStage.reset();
  kept.landings.reset();
}

void Begin(const EffectCallBlock* block) {
  FineShatterState& kept = State();
  Release();
  // Below 4 columns a piece pushed to u = 2 would land left of the stage. Landings are 32-bit
  // offsets.
  if (!TakeStageView(block, &kept.stage, 2) || kept.stage.width < 4 ||
      kept.stage.Bytes() >= UINT32_MAX)
    return;
  EffectSeed(EffectClockMs());
  kept.offStage.reset(new (std::nothrow) uint8_t[kept.stage.RowBytes() + 6]);
  kept.landings.reset(new (std::nothrow) uint32_t[static_cast<size_t>(kept.stage.width / 2)]);
  if (!kept.offStage || !kept.landings) return;
  kept.fall.Build(kept.stage.Pixels() / 4, kept.stage.width, kept.stage.height);
}

void Frame(const EffectCallBlock* block) {
  FineShatterState& kept = State();
  if (!kept.fall.Ready()) {
    ShowComingPicture(block);
    return;
  }
  if (block->frame == 0) {
    std::memcpy(kept.stage.framePixels, kept.stage.oldPixels, kept.stage.Bytes());
    return;
  }
  std::memcpy(kept.stage.framePixels, kept.stage.newPixels, kept.stage.Bytes());
  const int32_t g = ShatterPull(block->frame, block->frames);
  const int32_t w = kept.stage.width;
  const int32_t h = kept.stage.height;
  const size_t stride = kept.stage.RowBytes();
  const int32_t pieces = w / 2;
  uint8_t* frame = kept.stage.framePixels;
  uint32_t* landings = kept.landings.get();
  // The upper row of a piece; the lower row lies one stride below it.
  uint8_t* const offStage = kept.offStage.get() + stride;
  for (int32_t a = 0; a < h / 2; ++a) {
    const size_t first = static_cast<size_t>(a) * pieces;
    GetShatterLandingKernels().shatterLandings(
        landings,
        ShatterRow{kept.fall.XList() + first, kept.fall.YList() + first, pieces, a, g, w, h});
    // Piece b's upper row is at column w - 2b - 2 of screen row 2a.
    const uint8_t* top =
        kept.stage.oldPixels + static_cast<size_t>(h - 1 - 2 * a) * stride + (stride - 6);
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
