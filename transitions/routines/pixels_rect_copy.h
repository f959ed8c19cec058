#pragma once
// Copying a rectangle of pixels from one stage buffer into another, the destination clipped to the
// stage. Rows and columns are buffer coordinates (row 0 at the bottom).

#include <cstdint>
#include <cstring>

#include "transitions/routines/pixels_stage.h"

inline void CopyPixelRect(const PixelStage& stage, const uint8_t* source, int32_t sourceColumn,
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
  const uint8_t* from = source + static_cast<size_t>(sourceRow) * stride + static_cast<size_t>(sourceColumn) * 3;
  uint8_t* to = stage.framePixels + static_cast<size_t>(row) * stride + static_cast<size_t>(column) * 3;
  for (int32_t r = 0; r < rows; ++r, from += stride, to += stride) std::memcpy(to, from, span);
}
