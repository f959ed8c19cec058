#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <new>

// K sectors open around the centre: sector k runs from a_k = (k * 360) / K to
// b_k = (p * 360) / (K * 100) + a_k degrees, counted from 3 o'clock toward 12 o'clock.
//
// Rays are rasterised row by row in the quadrant they lie in, folded onto the upper right one:
// a ray crosses the line k rows from the centre row at column offset (k * run) / rise, where
// (run, rise) = (cx, trunc(cx * tan)) while the ray leaves through the side edge and
// (trunc(d * cos), trunc(d * sin)) with d the half-diagonal where it leaves through the top or
// bottom edge. A pixel at offset j belongs to the sector when the far ray (larger folded angle)
// crosses at or before j and the near ray after j; a ray at 0 degrees never crosses, one at 90
// degrees crosses at 0 (the vertical through the centre).
namespace {

using sliding::Span;

struct Ray {
  bool crosses;  // false for a ray that stays on the centre row
  int run;
  int rise;

  // Column offset where the ray crosses line k; `limit` (the half-width) when it never does.
  int CrossingAt(int64_t k, int limit) const {
    if (!crosses) return limit;
    return static_cast<int>(std::min<int64_t>((k * run) / rise, limit));
  }
};

struct FoldedSector {
  int quadrant;
  Ray nearRay;
  Ray farRay;
};

struct PinwheelState {
  StageView stage{};
  int cx = 0;
  int cy = 0;
  int halfDiagonal = 0;
  int sectors = 0;
  std::unique_ptr<int[]> starts;  // a_k
  std::unique_ptr<int[]> ends;    // b_k
  // Working lists of one frame: the sectors drawn, and the new spans of one row.
  std::unique_ptr<FoldedSector[]> drawn;
  std::unique_ptr<Span[]> spans;
};

PinwheelState& State() { return RoutineState<PinwheelState>(); }

Ray RayAt(int degrees, const PinwheelState& state) {
  if (degrees <= 0) return {false, 0, 1};
  if (degrees >= 90) return {true, 0, 1};
  const double radians = degrees * kRadiansPerDegree3_1416;
  const int sideRise = static_cast<int>(state.cx * std::tan(radians));
  if (sideRise < state.cy) {
    if (sideRise <= 0) return {false, 0, 1};
    return {true, state.cx, sideRise};
  }
  const int run = static_cast<int>(state.halfDiagonal * std::cos(radians));
  const int rise = static_cast<int>(state.halfDiagonal * std::sin(radians));
  if (rise <= 0) return {false, 0, 1};
  return {true, run, rise};
}

// Quadrant 1 mirrors the columns, 2 mirrors both, 3 mirrors the rows.
FoldedSector Fold(int from, int to, const PinwheelState& state) {
  const int quadrant = from / 90;
  int nearAngle = from;
  int farAngle = to;
  switch (quadrant) {
    case 1:
      nearAngle = 180 - to;
      farAngle = 180 - from;
      break;
    case 2:
      nearAngle = from - 180;
      farAngle = to - 180;
      break;
    case 3:
      nearAngle = 360 - to;
      farAngle = 360 - from;
      break;
    default:
      break;
  }
  return {quadrant, RayAt(nearAngle, state), RayAt(farAngle, state)};
}

void DrawSectors(PinwheelState& state, int p) {
  const StageView& stage = state.stage;
  const int w = stage.width;
  const int h = stage.height;
  const int cx = state.cx;
  const int cy = state.cy;
  const int64_t sectors = state.sectors;
  int drawnCount = 0;
  for (int k = 0; k < state.sectors; ++k) {
    const int from = static_cast<int>((k * int64_t{360}) / sectors);
    const int to = static_cast<int>((p * int64_t{360}) / (sectors * 100)) + from;
    state.starts[k] = from;
    state.ends[k] = to;
    // A sector reaching into the next quadrant is not drawn.
    if (from / 90 != to / 90 || from >= to) continue;
    state.drawn[drawnCount++] = Fold(from, to, state);
  }

  for (int row = 0; row < h; ++row) {
    int count = 0;
    const bool upper = row >= cy;
    const int64_t line = upper ? row - cy : cy - 1 - row;
    for (int s = 0; s < drawnCount; ++s) {
      const FoldedSector& sector = state.drawn[s];
      if ((sector.quadrant <= 1) != upper) continue;
      const bool right = sector.quadrant == 0 || sector.quadrant == 3;
      const int limit = right ? w - cx : cx;
      const int from = sector.farRay.CrossingAt(line, limit);
      const int to = sector.nearRay.CrossingAt(line, limit);
      if (from >= to) continue;
      state.spans[count++] = right ? Span{cx + from, cx + to} : Span{cx - to, cx - from};
    }
    sliding::ComposeSpans(stage, row, state.spans.get(), count);
  }
}

bool BeginPinwheel(const EffectCallBlock* block) {
  PinwheelState& kept = State();
  kept = PinwheelState{};
  StageView stage;
  if (!TakeStageView(block, &stage)) return false;
  const int sectors = std::max<int32_t>(block->parameter, 1);
  PinwheelState state;
  state.starts.reset(new (std::nothrow) int[sectors]);
  state.ends.reset(new (std::nothrow) int[sectors]);
  state.drawn.reset(new (std::nothrow) FoldedSector[sectors]);
  state.spans.reset(new (std::nothrow) Span[sectors]);
  if (!state.starts || !state.ends || !state.drawn || !state.spans) return false;
  state.stage = stage;
  state.cx = stage.width / 2;
  state.cy = stage.height / 2;
  const double cx = state.cx;
  const double cy = state.cy;
  state.halfDiagonal = static_cast<int>(std::sqrt(cy * cy + cx * cx));
  state.sectors = sectors;
  kept = std::move(state);
  return true;
}

}  // namespace

int32_t PinwheelTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  PinwheelState& kept = State();
  switch (phase) {
    case EFFECT_BEGIN:
      BeginPinwheel(block);
      return 0;
    case EFFECT_END:
      kept = PinwheelState{};
      return 0;
    case EFFECT_FRAME: {
      if (!block) return 0;
      if (!kept.starts || !FrameCountUsable(block)) {
        // No working state: show the coming picture rather than nothing.
        ShowComingPicture(block);
        return 0;
      }
      const int64_t p = MulDiv(block->frame, 100, block->frames);
      if (p <= 0) return 0;  // the frame buffer is left as it is
      if (p >= 100) {
        kept.stage.ShowNew();
        return 0;
      }
      DrawSectors(kept, static_cast<int>(p));
      return 0;
    }
    default:
      return 0;
  }
}
