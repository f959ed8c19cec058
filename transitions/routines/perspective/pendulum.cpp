#include <cmath>
#include <cstdint>
#include <cstring>

#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/perspective/resampled_span.h"
#include "transitions/transition_routines.h"

// The new picture is a board hinged at the top edge that falls toward the viewer and rocks to
// rest, over the old picture. Rows are resampled as they are drawn: no state.
namespace {

using perspective::MakeSpan;

struct BoardAngle {
  bool inFront = false;
  int32_t degrees = 0;
};

// The board's swing by whole percent, 1 to 99: alternately behind and in front of the stage with
// shrinking amplitude, flat at 48, 64 and 86.
BoardAngle AngleAt(int32_t p) {
  if (p <= 16) return {false, 90 - (p * p * 90) / 324};
  if (p <= 48) return {true, ((32 - p) * (p - 32) * 80) / 256 + 80};
  if (p <= 64) return {false, ((56 - p) * (p - 56) * 50) / 64 + 50};
  if (p <= 86) return {true, ((75 - p) * (p - 75) * 55) / 121 + 55};
  if (p <= 90) return {false, ((90 - p) * (p - 90) * 20) / 16 + 20};
  return {false, ((90 - p) * (p - 90) * 20) / 100 + 20};
}

// Behind the stage the board is shorter and its free (bottom) edge narrower.
void DrawBehind(const EffectCallBlock& block, int64_t u, int64_t z, int64_t hc) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  int64_t bh = (u * hc) / (u + z);
  if (bh > h) bh = h;
  const int32_t boardRows = static_cast<int32_t>(bh < 0 ? 0 : bh);
  const int64_t q = (w - (static_cast<int64_t>(w) * u) / (u + z)) / 2;
  std::memcpy(block.framePixels, block.oldPixels, static_cast<size_t>(h - boardRows) * stride);
  for (int32_t j = 0; j < boardRows; ++j) {
    const int32_t row = h - boardRows + j;
    const int32_t inset = static_cast<int32_t>((q * (boardRows - j)) / boardRows);
    const int32_t sourceRow = static_cast<int32_t>((static_cast<int64_t>(j) * h) / boardRows);
    const auto span = MakeSpan(inset, w - 1 - inset, 0, 1, w, w - 2 * inset, w - 1);
    perspective::DrawRow(block.framePixels + row * stride, block.newPixels + sourceRow * stride,
                         block.oldPixels + row * stride, w, span);
  }
}

// In front of the stage the board is longer and wider than the stage and cropped to it.
void DrawInFront(const EffectCallBlock& block, int64_t u, int64_t z, int64_t hc) {
  const int32_t w = block.width;
  const int32_t h = block.height;
  const size_t stride = static_cast<size_t>(w) * 3;
  const int64_t nearRaw = u - z;
  const int64_t near = nearRaw > 0 ? nearRaw : 1;  // only a stage far taller than wide gets here
  const int64_t bh = (u * hc) / near;
  const int32_t lowest = static_cast<int32_t>(h - bh > 0 ? h - bh : 0);
  const int32_t visible = static_cast<int32_t>(bh < h ? bh : h);
  const int64_t q = ((static_cast<int64_t>(w) * u) / near - w) / 2;
  std::memcpy(block.framePixels, block.oldPixels, static_cast<size_t>(lowest) * stride);
  for (int32_t j = 0; j < visible; ++j) {
    const int32_t row = lowest + j;
    const int32_t sourceRow = static_cast<int32_t>(((row - (h - bh)) * h) / bh);
    const int64_t widening = (q * (visible - j)) / bh;
    const int64_t widened = w + 2 * widening;
    const int64_t first = (w * widening) / widened;
    const auto span =
        MakeSpan(0, w - 1, static_cast<int32_t>(first), 1, w, static_cast<int32_t>(widened), w - 1);
    perspective::DrawRow(block.framePixels + row * stride, block.newPixels + sourceRow * stride,
                         nullptr, w, span);
  }
}

}  // namespace

int32_t PendulumTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  if (block->frames <= 0) {
    stage.ShowNew();
    return 0;
  }
  const int64_t p = (static_cast<int64_t>(block->frame) * 100) / block->frames;
  if (p <= 0) {
    stage.ShowOld();
    return 0;
  }
  if (p >= 100) {
    stage.ShowNew();
    return 0;
  }
  const BoardAngle angle = AngleAt(static_cast<int32_t>(p));
  const double radians = angle.degrees * kRadiansPerDegree3_1416;
  const int32_t h = block->height;
  const int64_t u = (25 * static_cast<int64_t>(block->width)) / 10;
  const int64_t z = static_cast<int64_t>(h * std::sin(radians));
  const int64_t hc = static_cast<int64_t>(h * std::cos(radians));
  if (angle.inFront)
    DrawInFront(*block, u, z, hc);
  else
    DrawBehind(*block, u, z, hc);
  return 0;
}
