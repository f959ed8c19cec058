#pragma once
// Rows and column spans of the stage moved with memcpy, so that a frame of the sliding and
// sweeping transitions (and of the clock, pinwheel and doors) costs about one copy of the stage.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>

#include "transitions/routines/common/stage_view.h"

namespace sliding {

// What a routine does when the block's frame count leaves nothing to divide by.
inline bool FrameCountUsable(const EffectCallBlock* block) { return block->frames >= 1; }

// The frame a stateless routine draws: false when there is nothing more to do (another phase, no
// stage, or a frame count with nothing to divide by, for which the coming picture is shown).
inline bool TakeSlidingFrame(uint32_t phase, const EffectCallBlock* block, StageView* stage) {
  if (phase != EFFECT_FRAME || !HasStage(block)) return false;
  *stage = ViewOf(*block);
  if (!FrameCountUsable(block)) {
    stage->ShowNew();
    return false;
  }
  return true;
}

// (a * b) / c with a 64-bit product, truncated toward zero.
inline int64_t MulDiv(int64_t a, int64_t b, int64_t c) { return (a * b) / c; }

// A row or column count kept inside 0..limit, so frames outside 0..N stay in the buffers.
inline int Clamp(int64_t value, int limit) {
  return static_cast<int>(std::clamp<int64_t>(value, 0, limit));
}

// Copies `columns` pixels starting at column `from` of a source row into a frame row at `to`.
inline void CopySpan(uint8_t* frameRow, int to, const uint8_t* sourceRow, int from, int columns) {
  if (columns > 0) {
    std::memcpy(frameRow + static_cast<size_t>(to) * 3, sourceRow + static_cast<size_t>(from) * 3,
                static_cast<size_t>(columns) * 3);
  }
}

// Fills `columns` pixels of a frame row from column `to` with one pixel, doubling the filled part.
inline void RepeatPixel(uint8_t* frameRow, int to, const uint8_t* pixel, int columns) {
  if (columns <= 0) return;
  uint8_t* start = frameRow + static_cast<size_t>(to) * 3;
  const size_t total = static_cast<size_t>(columns) * 3;
  std::memcpy(start, pixel, 3);
  size_t filled = 3;
  while (filled < total) {
    const size_t chunk = std::min(filled, total - filled);
    std::memcpy(start + filled, start, chunk);
    filled += chunk;
  }
}

// One frame row whose columns [newFrom, newTo) come from the new row and the rest from the old
// row, all in place.
inline void SplitRow(const StageView& stage, int row, int newFrom, int newTo) {
  uint8_t* frame = stage.FrameRow(row);
  newFrom = std::clamp(newFrom, 0, stage.width);
  newTo = std::clamp(newTo, newFrom, stage.width);
  CopySpan(frame, 0, stage.OldRow(row), 0, newFrom);
  CopySpan(frame, newFrom, stage.NewRow(row), newFrom, newTo - newFrom);
  CopySpan(frame, newTo, stage.OldRow(row), newTo, stage.width - newTo);
}

// Columns [from, to) of one row that show the new picture.
struct Span {
  int from;
  int to;
};

// One frame row: the new picture inside the spans (any order, may overlap or reach past the
// stage), the old picture elsewhere. Sorts the spans in place.
inline void ComposeSpans(const StageView& stage, int row, Span* spans, int count) {
  // A handful of spans: an insertion sort, which also keeps g++ from misjudging the bounds of
  // the caller's small array.
  for (int s = 1; s < count; ++s) {
    const Span moving = spans[s];
    int t = s;
    for (; t > 0 && spans[t - 1].from > moving.from; --t) spans[t] = spans[t - 1];
    spans[t] = moving;
  }
  uint8_t* frame = stage.FrameRow(row);
  const uint8_t* oldRow = stage.OldRow(row);
  const uint8_t* newRow = stage.NewRow(row);
  int cursor = 0;
  for (int s = 0; s < count; ++s) {
    const int from = std::max(spans[s].from, cursor);
    const int to = std::min(spans[s].to, stage.width);
    if (from >= to) continue;
    CopySpan(frame, cursor, oldRow, cursor, from - cursor);
    CopySpan(frame, from, newRow, from, to - from);
    cursor = to;
  }
  CopySpan(frame, cursor, oldRow, cursor, stage.width - cursor);
}

// ceil(a / b) for a >= 0 and b > 0.
inline int64_t CeilDiv(int64_t a, int64_t b) { return (a + b - 1) / b; }

}  // namespace sliding
