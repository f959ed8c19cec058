/*
 * Turns a clip shape into column spans, one pixel row at a time. The factories store a box with
 * its sides put in order, and RowSpan cuts 0..width by that box or by the ellipse inside it.
 * Drawing code can then paint a row's span without testing pixels singly.
 */
#include "platform/clip_region.h"

#include <algorithm>
#include <cmath>

namespace platform {

namespace {

Rect Ordered(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  return Rect{std::min(left, right), std::min(top, bottom), std::max(left, right),
              std::max(top, bottom)};
}

}  // namespace

ClipRegion ClipRegion::Rectangle(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ClipRegion region;
  region.m_shape = Shape::kRectangle;
  region.m_bounds = Ordered(left, top, right, bottom);
  return region;
}

ClipRegion ClipRegion::Ellipse(int32_t left, int32_t top, int32_t right, int32_t bottom) {
  ClipRegion region;
  region.m_shape = Shape::kEllipse;
  region.m_bounds = Ordered(left, top, right, bottom);
  return region;
}

bool ClipRegion::RowSpan(int64_t y, int32_t width, int32_t* left, int32_t* right) const {
  int64_t from = 0, to = width;
  if (m_shape != Shape::kEverywhere) {
    const int64_t l = m_bounds.left, t = m_bounds.top, r = m_bounds.right, b = m_bounds.bottom;
    // Past this line the box has height and width above zero, so the division by ry below cannot
    // be by zero.
    if (y < t || y >= b || l >= r) return false;
    if (m_shape == Shape::kRectangle) {
      from = std::max<int64_t>(from, l);
      to = std::min<int64_t>(to, r);
    } else {
      // A pixel belongs to the ellipse when its centre does.
      const double cx = (double(l) + double(r)) / 2, cy = (double(t) + double(b)) / 2;
      const double rx = (double(r) - double(l)) / 2, ry = (double(b) - double(t)) / 2;
      const double dy = (double(y) + 0.5 - cy) / ry;
      const double across = 1.0 - dy * dy;
      if (across < 0) return false;
      // For the box 0, 0, 4, 4, row 0 gives dy = -0.75, across = 0.4375 and half about 1.32, so
      // the columns are [1, 3).
      const double half = rx * std::sqrt(across);
      // Columns whose centre x + 0.5 lies in [cx - half, cx + half).
      const double first = std::ceil(cx - half - 0.5), last = std::ceil(cx + half - 0.5);
      from = std::max<int64_t>(from, std::max<int64_t>(l, int64_t(std::max(first, double(l)))));
      to = std::min<int64_t>(to, std::min<int64_t>(r, int64_t(std::min(last, double(r)))));
    }
  }
  if (from >= to) return false;
  *left = static_cast<int32_t>(from);
  *right = static_cast<int32_t>(to);
  return true;
}

}  // namespace platform
