#pragma once
// Square blocks that tile the stage exactly.

#include <cstdint>

// The wanted side lowered until it divides both the width and the height; 1 always does, and a
// wanted side below 1 is taken as 1.
inline int32_t BlockSideDividing(int32_t wanted, int32_t width, int32_t height) {
  int32_t side = wanted < 1 ? 1 : wanted;
  while (side > 1 && (width % side != 0 || height % side != 0)) --side;
  return side;
}
