#pragma once
// A card turning about its centre line, seen in perspective: the old picture turns from flat to
// edge-on, then the new picture from edge-on to flat. Lines of the card run parallel to the axis;
// the lines across it are numbered 0 to 2f - 1 (columns for a vertical axis, rows for a
// horizontal one) and the axis lies between lines f - 1 and f. In the first half the high side
// (lines f and up) recedes; the second half is its mirror image, the low side receding.
//
// Distances from the axis: the receding side counts its lines 0, 1, ... outward from the axis,
// the approaching side 1, 2, ... (its line aL - k away from the axis for k = 0 to aL - 1).

#include <cmath>
#include <cstdint>

#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/perspective/resampled_span.h"

namespace perspective {

struct CardPose {
  bool showsNew = false;    // second half: the card is the new picture
  bool highRecedes = true;  // first half: lines f and up recede
  int32_t f = 0;            // half-size across the axis
  int32_t g = 0;            // half-size along it: a line is 2g pixels long
  int32_t aR = 0, iR = 0;   // receding half: projected width, shortening of its outer edge
  int32_t aL = 0, iL = 0;   // approaching half: projected width, lengthening of its outer edge
};

// x = i / N; the first half lasts while x <= 0.5 (includeMiddle) or x < 0.5.
inline CardPose PoseCard(double x, int32_t f, int32_t g, int32_t dv, bool includeMiddle) {
  CardPose pose;
  pose.f = f;
  pose.g = g;
  const bool firstHalf = includeMiddle ? x <= 0.5 : x < 0.5;
  double across;  // the factor of f that gives the projected width
  double depth;   // the factor of f that gives the depth of the outer edge
  if (firstHalf) {
    const double phi = x * kPi3_1416;
    across = std::cos(phi);
    depth = std::sin(phi);
  } else {
    const double phi = (x - 0.5) * kPi3_1416;
    across = std::sin(phi);
    depth = std::cos(phi);
    pose.showsNew = true;
    pose.highRecedes = false;
  }
  const int64_t width = static_cast<int64_t>(f * across);
  const int64_t z = static_cast<int64_t>(f * depth);
  const int64_t far = z + dv;
  // A stage many times taller than wide would bring the near edge to the viewer; keep the
  // divisor positive there.
  const int64_t nearRaw = dv - z;
  const int64_t near = nearRaw > 0 ? nearRaw : 1;
  int64_t aR = far > 0 ? (width * dv) / far : 0;
  int64_t iR = far > 0 ? g - (static_cast<int64_t>(dv) * g) / far : 0;
  int64_t aL = (width * dv) / near;
  if (aL > f) aL = f;
  int64_t iL = (static_cast<int64_t>(dv) * g) / near - g;
  pose.aR = static_cast<int32_t>(aR < 0 ? 0 : (aR > f ? f : aR));
  pose.iR = static_cast<int32_t>(iR < 0 ? 0 : iR);
  pose.aL = static_cast<int32_t>(aL < 0 ? 0 : aL);
  pose.iL = static_cast<int32_t>(iL < 0 ? 0 : iL);
  return pose;
}

// What card line `line` (0 to 2f - 1) shows: the source line it takes and how that line's 2g
// pixels land on the stage positions 0 to 2g - 1. An empty span leaves the line black.
struct CardLine {
  int32_t sourceLine = 0;
  ResampledSpan span;
};

inline CardLine PlanCardLine(const CardPose& pose, int32_t line) {
  CardLine result;
  const int32_t f = pose.f;
  const int64_t length = 2 * static_cast<int64_t>(pose.g);
  if (length <= 0 || line < 0 || line >= 2 * f) return result;
  const int32_t len = static_cast<int32_t>(length);
  const bool onHighSide = line >= f;
  const bool receding = onHighSide == pose.highRecedes;
  if (receding) {
    const int32_t k = onHighSide ? line - f : f - 1 - line;
    if (k >= pose.aR) return result;
    const int32_t sourceDistance = static_cast<int32_t>((static_cast<int64_t>(k) * f) / pose.aR);
    result.sourceLine = onHighSide ? f + sourceDistance : f - 1 - sourceDistance;
    const int32_t shortening = static_cast<int32_t>((static_cast<int64_t>(k) * pose.iR) / pose.aR);
    result.span =
        MakeSpan(shortening, len - 1 - shortening, 0, 1, len, len - 2 * shortening, len - 1);
    return result;
  }
  const int32_t distance = onHighSide ? line - f + 1 : f - line;  // aL - k, from 1 to f
  if (distance > pose.aL) return result;
  const int32_t sourceDistance =
      static_cast<int32_t>((static_cast<int64_t>(f) * distance) / pose.aL);
  result.sourceLine = onHighSide ? f - 1 + sourceDistance : f - sourceDistance;
  const int64_t ek = (static_cast<int64_t>(pose.iL) * distance) / pose.aL;
  const int64_t lk = length + 2 * ek;
  const int64_t first = (ek * length) / lk;
  result.span = MakeSpan(0, len - 1, static_cast<int32_t>(first), static_cast<int32_t>(lk / length),
                         len, static_cast<int32_t>(lk), len - 1);
  return result;
}

}  // namespace perspective
