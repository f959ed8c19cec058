#pragma once
// The per-distance tables of one cylinder, filled once per region and frame. Each distance from
// the roll line sees the old page on one of two sheets: the outer one, turned away from the
// viewer, or when that falls outside the region the inner one.

#include <cstdint>

// Room in the tables; the presets need at most a few hundred entries.
inline constexpr int32_t kPageCylinderCapacity = 1024;

struct PageCylinderSheet {
  // Where the old pixel lies relative to the roll line's column and the row.
  int32_t x[kPageCylinderCapacity] = {};
  int32_t y[kPageCylinderCapacity] = {};
  // The same place as a byte offset from the row's roll line pixel in the old picture.
  int32_t offset[kPageCylinderCapacity] = {};
  int32_t shade[kPageCylinderCapacity] = {};
  // The shade as four bytes to add and four to subtract with saturation (one of them zero).
  uint32_t lighten[kPageCylinderCapacity] = {};
  uint32_t darken[kPageCylinderCapacity] = {};
};

struct PageCylinderTables {
  PageCylinderSheet outer;
  PageCylinderSheet inner;
};
