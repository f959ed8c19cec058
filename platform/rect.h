#pragma once
// A rectangle in device coordinates: left and top inclusive, right and bottom exclusive, y growing
// downward.

#include <cstdint>

namespace platform {

struct Rect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;

  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  bool operator==(const Rect&) const = default;
};

}  // namespace platform
