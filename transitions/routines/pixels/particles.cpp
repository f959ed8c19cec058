// The picture breaks into 2 x 2 particles that fly out and come back on black; each particle
// changes from the old to the new picture at its own moment.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/particle_landing_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct ParticlesState {
  StageView stage;
  int32_t blockColumns = 0;
  int32_t blockRows = 0;
  // Per 2 x 2 block, row by row from the bottom left.
  std::unique_ptr<uint8_t[]> thresholds;
  std::unique_ptr<int32_t[]> dx;
  std::unique_ptr<int32_t[]> dy;
  // Landings of one block row, rebuilt row by row.
  std::unique_ptr<uint32_t[]> landings;
};

ParticlesState& State() { return RoutineState<ParticlesState>(); }

void Release() {
  ParticlesState& kept = State();
  kept.thresholds.reset();
  kept.dx.reset();
  kept.dy.reset();
  kept.landings.reset();
}

// A flight offset along one axis for a block at position j from the centre, for a side of n.
int32_t FlightOffset(int32_t j, int32_t n) {
  const int32_t ex = EffectRand() % (n / 2) - n / 4;
  if (j > ex) return -(EffectRand() % (n / 2 + ex));
  if (j < ex) return EffectRand() % (n / 2 - ex);
  return 0;
}

void Begin(const EffectCallBlock* block) {
  ParticlesState& kept = State();
  Release();
  // Landings are 32-bit offsets.
  if (!TakeStageView(block, &kept.stage, 2) || kept.stage.Bytes() >= UINT32_MAX) return;
  EffectSeed(EffectClockMs());
  const int32_t w = kept.stage.width;
  const int32_t h = kept.stage.height;
  kept.blockColumns = w / 2;
  kept.blockRows = h / 2;
  const size_t count = static_cast<size_t>(kept.blockColumns) * static_cast<size_t>(kept.blockRows);
  std::unique_ptr<uint8_t[]> thresholds(new (std::nothrow) uint8_t[count]);
  std::unique_ptr<int32_t[]> dx(new (std::nothrow) int32_t[count]);
  std::unique_ptr<int32_t[]> dy(new (std::nothrow) int32_t[count]);
  std::unique_ptr<uint32_t[]> landings(new (std::nothrow)
                                           uint32_t[static_cast<size_t>(kept.blockColumns)]);
  if (!thresholds || !dx || !dy || !landings) return;
  for (size_t k = 0; k < count; ++k) thresholds[k] = static_cast<uint8_t>(EffectRand() % 255 + 1);
  size_t k = 0;
  for (int32_t i = -h / 2; i < h / 2; i += 2) {
    for (int32_t j = -w / 2; j < w / 2; j += 2, ++k) {
      dx[k] = FlightOffset(j, w);
      dy[k] = FlightOffset(i, h);
    }
  }
  kept.thresholds = std::move(thresholds);
  kept.dx = std::move(dx);
  kept.dy = std::move(dy);
  kept.landings = std::move(landings);
}

// The eased progress: linear at both ends, slowed around the middle.
double EasedProgress(double x) {
  const double third = 0.3f;
  const double bend = 2.4f;
  if (x <= 0.3 || x >= 0.7) return x;
  if (x < 0.5) return x - bend * ((x - third) * (x - third));
  const double y = 1 - x;
  return 1 - (y - bend * ((y - third) * (y - third)));
}

void Frame(const EffectCallBlock* block) {
  ParticlesState& kept = State();
  if (!kept.thresholds) {
    ShowComingPicture(block);
    return;
  }
  std::memset(kept.stage.framePixels, 0, kept.stage.Bytes());
  const double x = StageView::ProgressOf(block->frame, block->frames);
  const double g = EasedProgress(x);
  const int32_t o = static_cast<int32_t>(2000 * (0.5 - std::fabs(g - 0.5)));
  const int32_t th = static_cast<int32_t>(x * 256);
  // Locals, not the state: the pixel stores could alias it, and its fields would be read again
  // after every block.
  const size_t stride = kept.stage.RowBytes();
  const uint8_t* const pictures[2] = {kept.stage.oldPixels, kept.stage.newPixels};
  uint8_t* frame = kept.stage.framePixels;
  uint32_t* landings = kept.landings.get();
  const uint8_t* threshold = kept.thresholds.get();
  const int32_t* dx = kept.dx.get();
  const int32_t* dy = kept.dy.get();
  const int32_t blockColumns = kept.blockColumns;
  const int32_t blockRows = kept.blockRows;
  const int32_t width = kept.stage.width;
  for (int32_t a = 0; a < blockRows; ++a, threshold += blockColumns) {
    const size_t first = static_cast<size_t>(a) * blockColumns;
    GetParticleLandingKernels().particleLandings(
        landings, ParticleRow{dx + first, dy + first, blockColumns, a, o, width});
    size_t from = static_cast<size_t>(2 * a) * stride;
    for (int32_t b = 0; b < blockColumns; ++b, from += 6) {
      // An index, not a branch: which picture is as good as random.
      const uint8_t* pixels = pictures[th >= threshold[b]] + from;
      uint8_t* to = frame + landings[b];
      std::memcpy(to, pixels, 6);
      std::memcpy(to + stride, pixels + stride, 6);
    }
  }
}

}  // namespace

int32_t ParticlesTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, Release);
}
