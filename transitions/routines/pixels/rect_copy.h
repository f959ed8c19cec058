#pragma once
// Copying a rectangle of pixels from one stage buffer into another, the destination clipped to the
// stage. Rows and columns are buffer coordinates (row 0 at the bottom).

#include <cstdint>
#include <cstring>

#include "transitions/routines/common/stage_view.h"

// One row of a rectangle. Block rows are short: fixed-size pieces that the compiler inlines, the
// last one overlapping the one before, beat a library call per row.
inline void CopyPixelSpan(uint8_t* to, const uint8_t* from, size_t span) {
  if (span >= 8) {
    size_t i = 0;
    for (; i + 8 < span; i += 8) std::memcpy(to + i, from + i, 8);
    std::memcpy(to + span - 8, from + span - 8, 8);
  } else if (span >= 4) {
    std::memcpy(to, from, 4);
    std::memcpy(to + span - 4, from + span - 4, 4);
  } else {
    for (size_t i = 0; i < span; ++i) to[i] = from[i];
  }
}

inline void CopyPixelRect(const StageView& stage, const uint8_t* source, int32_t sourceColumn,
                          int32_t sourceRow, int32_t columns, int32_t rows, int32_t column,
                          int32_t row) {
  if (column < 0) {
    sourceColumn -= column;
    columns += column;
    column = 0;
  }
  if (row < 0) {
    sourceRow -= row;
    rows += row;
    row = 0;
  }
  if (column + columns > stage.width) columns = stage.width - column;
  if (row + rows > stage.height) rows = stage.height - row;
  if (columns <= 0 || rows <= 0) return;
  const size_t stride = stage.RowBytes();
  const size_t span = static_cast<size_t>(columns) * 3;
  const uint8_t* from =
      source + static_cast<size_t>(sourceRow) * stride + static_cast<size_t>(sourceColumn) * 3;
  uint8_t* to =
      stage.framePixels + static_cast<size_t>(row) * stride + static_cast<size_t>(column) * 3;
  for (int32_t r = 0; r < rows; ++r, from += stride, to += stride) CopyPixelSpan(to, from, span);
}
