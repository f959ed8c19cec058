#pragma once
// The region drawing is limited to: everywhere, a rectangle, or the ellipse inscribed in a
// rectangle (a rounded rectangle whose corner sizes equal its width and height: a circle for a
// square). Device coordinates, rows from the top; right and bottom exclusive.

#include <cstdint>

#include "platform/rect.h"

namespace platform {

class ClipRegion {
 public:
  enum class Shape { kEverywhere, kRectangle, kEllipse };

  // No clipping.
  ClipRegion() = default;
  static ClipRegion Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom);
  // The ellipse filling the box; a box whose sides are not both positive is empty.
  static ClipRegion Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom);

  Shape GetShape() const { return m_shape; }
  const Rect& Bounds() const { return m_bounds; }

  // The columns [*left, *right) of row y inside both the region and 0..width; false when the row
  // has none. Works for any row, inside the surface or not.
  bool RowSpan(int64_t y, int32_t width, int32_t* left, int32_t* right) const;

 private:
  Shape m_shape = Shape::kEverywhere;
  Rect m_bounds;  // ordered: left <= right, top <= bottom
};

}  // namespace platform
