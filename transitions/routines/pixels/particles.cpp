// The picture breaks into 2 x 2 particles that fly out and come back on black; each particle
// changes from the old to the new picture at its own moment.

#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/pixels/particle_landing_kernels.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

namespace {

StageView g_stage;
int32_t g_blockColumns = 0;
int32_t g_blockRows = 0;
// Per 2 x 2 block, row by row from the bottom left.
std::unique_ptr<uint8_t[]> g_thresholds;
std::unique_ptr<int32_t[]> g_dx;
std::unique_ptr<int32_t[]> g_dy;
// Landings of one block row, rebuilt row by row.
std::unique_ptr<uint32_t[]> g_landings;

void Release() {
  g_thresholds.reset();
  g_dx.reset();
  g_dy.reset();
  g_landings.reset();
}

// A flight offset along one axis for a block at position j from the centre, for a side of n.
int32_t FlightOffset(int32_t j, int32_t n) {
  const int32_t ex = EffectRand() % (n / 2) - n / 4;
  if (j > ex) return -(EffectRand() % (n / 2 + ex));
  if (j < ex) return EffectRand() % (n / 2 - ex);
  return 0;
}

void Begin(const EffectCallBlock* block) {
  Release();
  // Landings are 32-bit offsets.
  if (!TakeStageView(block, &g_stage, 2) || g_stage.Bytes() >= UINT32_MAX) return;
  EffectSeed(EffectClockMs());
  const int32_t w = g_stage.width;
  const int32_t h = g_stage.height;
  g_blockColumns = w / 2;
  g_blockRows = h / 2;
  const size_t count = static_cast<size_t>(g_blockColumns) * static_cast<size_t>(g_blockRows);
  std::unique_ptr<uint8_t[]> thresholds(new (std::nothrow) uint8_t[count]);
  std::unique_ptr<int32_t[]> dx(new (std::nothrow) int32_t[count]);
  std::unique_ptr<int32_t[]> dy(new (std::nothrow) int32_t[count]);
  std::unique_ptr<uint32_t[]> landings(new (std::nothrow) uint32_t[static_cast<size_t>(g_blockColumns)]);
  if (!thresholds || !dx || !dy || !landings) return;
  for (size_t k = 0; k < count; ++k) thresholds[k] = static_cast<uint8_t>(EffectRand() % 255 + 1);
  size_t k = 0;
  for (int32_t i = -h / 2; i < h / 2; i += 2) {
    for (int32_t j = -w / 2; j < w / 2; j += 2, ++k) {
      dx[k] = FlightOffset(j, w);
      dy[k] = FlightOffset(i, h);
    }
  }
  g_thresholds = std::move(thresholds);
  g_dx = std::move(dx);
  g_dy = std::move(dy);
  g_landings = std::move(landings);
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
  if (!g_thresholds) {
    ShowComingPicture(block);
    return;
  }
  std::memset(g_stage.framePixels, 0, g_stage.Bytes());
  const double x = StageView::ProgressOf(block->frame, block->frames);
  const double g = EasedProgress(x);
  const int32_t o = static_cast<int32_t>(2000 * (0.5 - std::fabs(g - 0.5)));
  const int32_t th = static_cast<int32_t>(x * 256);
  const size_t stride = g_stage.RowBytes();
  const uint8_t* const pictures[2] = {g_stage.oldPixels, g_stage.newPixels};
  uint8_t* frame = g_stage.framePixels;
  uint32_t* landings = g_landings.get();
  const uint8_t* threshold = g_thresholds.get();
  for (int32_t a = 0; a < g_blockRows; ++a, threshold += g_blockColumns) {
    const size_t first = static_cast<size_t>(a) * g_blockColumns;
    ParticleLandings(landings, ParticleRow{g_dx.get() + first, g_dy.get() + first, g_blockColumns, a, o, g_stage.width});
    size_t from = static_cast<size_t>(2 * a) * stride;
    for (int32_t b = 0; b < g_blockColumns; ++b, from += 6) {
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
