// The old picture burns away along a cloudy front: a fractal height field, a threshold rising
// through it, and a glowing band just below the threshold.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>

#include "effects/effect_random.h"
#include "transitions/routines/common/phase_runner.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pixels/burn_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// What the routine keeps from Begin to End.
struct BurnState {
  StageView stage;
  // The height of every pixel above the smallest one.
  std::unique_ptr<int16_t[]> rise;
  int32_t smallest = 0;
  int32_t largest = 0;
};

BurnState& State() { return RoutineState<BurnState>(); }

void Release() {
  BurnState& kept = State();
  kept.rise.reset();
}

// Diamond-square noise on an S x S grid that wraps at its edges.
class CloudGrid {
 public:
  explicit CloudGrid(int32_t side) : m_side(side), m_cells(new (std::nothrow) int32_t[Cells()]()) {}
  bool Ok() const { return m_cells != nullptr; }
  int32_t& At(int32_t row, int32_t column) {
    return m_cells[static_cast<size_t>(row & (m_side - 1)) * m_side + (column & (m_side - 1))];
  }

  void Build() {
    for (int32_t e = m_side; e >= 2; e /= 2) {
      const int32_t half = e / 2;
      const int32_t t = static_cast<int32_t>(0.6 * e + 8);
      auto noise = [t] { return EffectRand() % t - t / 2; };
      for (int32_t y = 0; y < m_side; y += e) {
        for (int32_t x = 0; x < m_side; x += e) {
          const int32_t q1 = At(y, x);
          const int32_t q2 = At(y, x + e);
          const int32_t q3 = At(y + e, x);
          const int32_t q4 = At(y + e, x + e);
          At(y + half, x + half) = (q1 + q2 + q3 + q4) / 4 + noise();
          At(y + e, x + half) = (q3 + q4) / 2 + noise();
          At(y + half, x + e) = (q2 + q4) / 2 + noise();
        }
      }
    }
  }

 private:
  size_t Cells() const { return static_cast<size_t>(m_side) * static_cast<size_t>(m_side); }
  int32_t m_side;
  std::unique_ptr<int32_t[]> m_cells;
};

void Begin(const EffectCallBlock* block) {
  BurnState& kept = State();
  Release();
  if (!TakeStageView(block, &kept.stage)) return;
  EffectSeed(EffectClockMs());
  kept.largest = -4096;
  kept.smallest = 4096;
  int32_t side = 1;
  while (side < std::max(kept.stage.width, kept.stage.height)) side *= 2;
  CloudGrid grid(side);
  std::unique_ptr<int16_t[]> rise(new (std::nothrow) int16_t[kept.stage.Pixels()]);
  if (!grid.Ok() || !rise) return;
  grid.Build();
  // The grid is read transposed: row r, column k takes grid[k][r].
  for (int32_t r = 0; r < kept.stage.height; ++r) {
    for (int32_t k = 0; k < kept.stage.width; ++k) {
      kept.smallest = std::min(kept.smallest, grid.At(k, r));
      kept.largest = std::max(kept.largest, grid.At(k, r));
    }
  }
  // Thresholds run up to largest - smallest + 30 above the smallest; all must fit 16 bits. Only
  // a stage of tens of thousands of pixels a side could grow a cloud that tall.
  if (kept.largest - kept.smallest + 30 > INT16_MAX) return;
  int16_t* to = rise.get();
  for (int32_t r = 0; r < kept.stage.height; ++r) {
    for (int32_t k = 0; k < kept.stage.width; ++k)
      *to++ = static_cast<int16_t>(grid.At(k, r) - kept.smallest);
  }
  kept.rise = std::move(rise);
}

// Per pixel of height v: v >= a keeps the old pixel, v < a - 30 takes the new one, and the band
// between glows yellow for a - 20 <= v < a - 10, orange elsewhere.
void Frame(const EffectCallBlock* block) {
  BurnState& kept = State();
  if (!kept.rise) {
    ShowComingPicture(block);
    return;
  }
  const double x = StageView::ProgressOf(block->frame, block->frames);
  // Everything measured from the smallest height.
  const int16_t a = static_cast<int16_t>(x * (kept.largest - kept.smallest + 30));
  const BurnLevels levels{a, static_cast<int16_t>(a - 30), static_cast<int16_t>(a - 20),
                          static_cast<int16_t>(a - 10), static_cast<uint8_t>(x < 0.5 ? 40 : 64)};
  GetBurnKernels().burnPixels(kept.stage.framePixels, kept.stage.oldPixels, kept.stage.newPixels,
                              kept.rise.get(), kept.stage.Pixels(), levels);
}

}  // namespace

int32_t BurnTransition(uint32_t phase, EffectCallBlock* block) {
  return RunPhases(phase, block, Begin, Frame, Release);
}
