#include <cmath>
#include <cstdint>

#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/perspective/flap_rows.h"
#include "transitions/routines/perspective/resampled_span.h"
#include "transitions/transition_routines.h"

// The old picture is a flap hinged at one stage edge that swings away from the viewer over the
// new picture. Flaps hinged at the left or right edge are planned column by column into tables
// allocated at Begin and drawn row by row; flaps hinged at the top or bottom edge row by row.
namespace {

using perspective::MakeSpan;

// What the routine keeps from Begin to End.
struct SwingState {
  fold::FlapRows flap;
};

SwingState& State() { return RoutineState<SwingState>(); }

struct SwingPose {
  int32_t cw = 0;             // projected width of a flap hinged at a side edge
  int32_t ch = 0;             // projected height of a flap hinged at the top or bottom edge
  int32_t l = 0;              // rows the free side edge is shorter by at each end
  int32_t halfNarrowing = 0;  // mw / 2: columns the free top or bottom edge is narrower by
};

SwingPose PoseAt(double x, int32_t w, int32_t h) {
  const double phi = x * kHalfPi1_5707963;
  const int64_t e = (3 * static_cast<int64_t>(w)) / 2;
  SwingPose pose;
  pose.cw = static_cast<int32_t>(w * std::cos(phi));
  pose.ch = static_cast<int32_t>(h * std::cos(phi));
  const int64_t fh = (e * h) / (static_cast<int64_t>(w * std::sin(phi)) + e);
  pose.l = static_cast<int32_t>((h - fh) / 2);
  const int64_t fw = (e * w) / (static_cast<int64_t>(h * std::sin(phi)) + e);
  pose.halfNarrowing = static_cast<int32_t>((w - fw) / 2);
  return pose;
}

void DrawSideHinged(const EffectCallBlock& block, const SwingPose& pose) {
  SwingState& kept = State();
  const int32_t w = block.width;
  const int32_t cw = pose.cw < 0 ? 0 : (pose.cw > w ? w : pose.cw);
  const int64_t l = pose.l;
  kept.flap.Clear();
  if (block.direction == 4) {
    // Hinge at the right edge: the flap covers the right cw columns.
    for (int32_t q = w - cw; q < w; ++q) {
      const int32_t source = static_cast<int32_t>((static_cast<int64_t>(w) * (q - w + cw)) / cw);
      const int32_t margin = static_cast<int32_t>(((w - q) * l) / cw);
      kept.flap.SetColumn(q, source, margin);
    }
  } else {
    // Hinge at the left edge: the flap covers the left cw columns.
    for (int32_t j = 0; j < cw; ++j) {
      const int32_t source = static_cast<int32_t>((static_cast<int64_t>(j) * w) / cw);
      const int32_t margin = static_cast<int32_t>((j * l) / cw);
      kept.flap.SetColumn(j, source, margin);
    }
  }
  kept.flap.Draw(block.framePixels, block.oldPixels, block.newPixels);
}

void DrawFlapRow(const EffectCallBlock& block, int32_t frameRow, int32_t j, int32_t ch,
                 int32_t side) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int32_t sourceRow = static_cast<int32_t>((static_cast<int64_t>(j) * h) / ch);
  const auto span = MakeSpan(side, w - 1 - side, 0, 1, w, w - 2 * side, w - 1);
  perspective::DrawRow(block.framePixels + frameRow * stride, block.oldPixels + sourceRow * stride,
                       block.newPixels + frameRow * stride, w, span);
}

void DrawEdgeHinged(const EffectCallBlock& block, const SwingPose& pose) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int32_t ch = pose.ch < 0 ? 0 : (pose.ch > h ? h : pose.ch);
  const int64_t half = pose.halfNarrowing;
  if (block.direction == 1) {
    // Hinge at the top edge: the flap covers the top ch rows, its free edge at the bottom.
    std::memcpy(block.framePixels, block.newPixels, static_cast<size_t>(h - ch) * stride);
    for (int32_t j = 0; j < ch; ++j)
      DrawFlapRow(block, h - ch + j, j, ch, static_cast<int32_t>((half * (ch - j)) / ch));
  } else {
    // Hinge at the bottom edge: the flap covers the bottom ch rows.
    for (int32_t j = 0; j < ch; ++j)
      DrawFlapRow(block, j, j, ch, static_cast<int32_t>((j * half) / ch));
    std::memcpy(block.framePixels + ch * stride, block.newPixels + ch * stride,
                static_cast<size_t>(h - ch) * stride);
  }
}

}  // namespace

int32_t SwingTransition(uint32_t phase, EffectCallBlock* block) {
  SwingState& kept = State();
  if (phase == EFFECT_BEGIN) {
    if (block)
      kept.flap.Allocate(block->width, block->height);
    else
      kept.flap.Release();
    return 0;
  }
  if (phase == EFFECT_END) {
    kept.flap.Release();
    return 0;
  }
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);

  const bool prepared = kept.flap.Fits(block->width, block->height);
  const bool known = block->direction == 1 || block->direction == 4 || block->direction == 16 ||
                     block->direction == 64;
  if (!prepared || !known || block->frames <= 0 || block->frame >= block->frames) {
    stage.ShowNew();
    return 0;
  }
  if (block->frame <= 0) {
    stage.ShowOld();
    return 0;
  }
  const double x = static_cast<double>(block->frame) / static_cast<double>(block->frames);
  const SwingPose pose = PoseAt(x, block->width, block->height);
  if (block->direction == 4 || block->direction == 64)
    DrawSideHinged(*block, pose);
  else
    DrawEdgeHinged(*block, pose);
  return 0;
}
