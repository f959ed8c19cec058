// The old picture fades into its own grey negative, the negative burns out to white, and the new
// picture comes out of the white.

#include <cstring>
#include <memory>
#include <new>

#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/whiteout_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct WhiteoutState {
  StageView stage;
  // 255 - luminance of every old pixel, repeated for its three channels so that every frame loop
  // runs over plain bytes.
  std::unique_ptr<uint8_t[]> grey;
};

WhiteoutState& State() { return RoutineState<WhiteoutState>(); }

void Release() {
  WhiteoutState& kept = State();
  kept.grey.reset();
}

void Begin(const EffectCallBlock* block) {
  WhiteoutState& kept = State();
  Release();
  if (!TakeStageView(block, &kept.stage)) return;
  const size_t pixels = kept.stage.Pixels();
  std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[pixels * 3]);
  if (!grey) return;
  const uint8_t* old = kept.stage.oldPixels;
  for (size_t p = 0; p < pixels; ++p, old += 3) {
    const uint8_t level = static_cast<uint8_t>(255 - (3 * old[0] + 4 * old[1] + 2 * old[2]) / 9);
    grey[3 * p] = grey[3 * p + 1] = grey[3 * p + 2] = level;
  }
  kept.grey = std::move(grey);
}

// (e * grey + (1024 - e) * old) >> 10 = old + floor(e * (grey - old) / 1024). For e < 1024 the
// product fits a 16-bit high multiply: (32e * 2(grey - old)) >> 16.
void FadeStep(int32_t e) {
  WhiteoutState& kept = State();
  if (e >= 1024) {
    std::memcpy(kept.stage.framePixels, kept.grey.get(), kept.stage.Bytes());
    return;
  }
  GetWhiteoutKernels().fadeToNegative(kept.stage.framePixels, kept.stage.oldPixels, kept.grey.get(),
                                      kept.stage.Bytes(), static_cast<int16_t>(e * 32));
}

// The level table of this third, t = 4v - e, giving v where t <= v, t where v < t < 255 and 255
// where t >= 255, is min(255, max(v, t)): computed in place of a lookup, which would not vectorise.
// e lies in -255..765, so t fits 16 bits.
void BurnOutStep(int32_t e) {
  WhiteoutState& kept = State();
  GetWhiteoutKernels().burnOutNegative(kept.stage.framePixels, kept.grey.get(), kept.stage.Bytes(),
                                       static_cast<int16_t>(e));
}

// ((1024 - e) * 255 + e * new) >> 10 = 255 + floor(e * (new - 255) / 1024), as above.
void WhiteStep(int32_t e) {
  WhiteoutState& kept = State();
  if (e >= 1024) {
    std::memcpy(kept.stage.framePixels, kept.stage.newPixels, kept.stage.Bytes());
    return;
  }
  GetWhiteoutKernels().comeOutOfWhite(kept.stage.framePixels, kept.stage.newPixels,
                                      kept.stage.Bytes(), static_cast<int16_t>(e * 32));
}

void Frame(const EffectCallBlock* block) {
  WhiteoutState& kept = State();
  if (!kept.grey) {
    ShowComingPicture(block);
    return;
  }
  const double x = StageView::ProgressOf(block->frame, block->frames);
  if (x <= 0.4) {
    FadeStep(static_cast<int32_t>(x * 2560));
  } else if (x <= 0.8) {
    BurnOutStep(static_cast<int32_t>(765 - (2.5 * x - 1) * 1020));
  } else {
    WhiteStep(static_cast<int32_t>((5 * x - 4) * 1024));
  }
}

}  // namespace

int32_t WhiteoutTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, Release);
}
