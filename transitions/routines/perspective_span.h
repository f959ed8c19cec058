#pragma once
// A line of a perspective picture resampled by nearest neighbour: destination positions lo..hi
// show source indices first + step * k, where k counts how often an accumulator that starts at 0
// and grows by the source length per destination pixel has reached the destination length (each
// time dropping by it). That count is floor(t * source / destination) for the t-th drawn pixel;
// a 32.32 fixed-point reciprocal gives it without a division per pixel, exactly as long as the
// destination length stays within 65536 (t * error then stays below 1 / destination).

#include <cstdint>
#include <cstring>

namespace perspective {

struct ResampledSpan {
  int32_t lo = 1;  // first destination position drawn (lo > hi: nothing drawn)
  int32_t hi = 0;  // last destination position drawn
  int32_t first = 0;
  int32_t step = 1;
  int32_t last = 0;  // highest source index the span may read
  int32_t sourceLength = 1;
  int32_t destinationLength = 1;
  uint64_t reciprocal = 0;  // ceil(source * 2^32 / destination)

  bool Empty() const { return lo > hi; }

  // Source index of destination position lo + t, 0 <= t <= hi - lo.
  int32_t Source(int32_t t) const {
    const uint64_t count = destinationLength <= 65536
                               ? (static_cast<uint64_t>(t) * reciprocal) >> 32
                               : static_cast<uint64_t>(t) * static_cast<uint64_t>(sourceLength) /
                                     static_cast<uint64_t>(destinationLength);
    const int64_t index = first + static_cast<int64_t>(step) * static_cast<int64_t>(count);
    return index < last ? static_cast<int32_t>(index) : last;
  }
};

// A span over destination positions lo..hi whose source has sourceLength pixels resampled into
// destinationLength; source indices are clamped to 0..last.
inline ResampledSpan MakeSpan(int32_t lo, int32_t hi, int32_t first, int32_t step,
                              int32_t sourceLength, int32_t destinationLength, int32_t last) {
  ResampledSpan span;
  if (lo > hi || sourceLength <= 0 || destinationLength <= 0 || last < 0) return span;
  span.lo = lo;
  span.hi = hi;
  span.first = first < 0 ? 0 : (first > last ? last : first);
  span.step = step < 0 ? 0 : step;
  span.last = last;
  span.sourceLength = sourceLength;
  span.destinationLength = destinationLength;
  const uint64_t scaled = static_cast<uint64_t>(sourceLength) << 32;
  span.reciprocal = (scaled + static_cast<uint64_t>(destinationLength) - 1) /
                    static_cast<uint64_t>(destinationLength);
  return span;
}

inline void CopyPixel(uint8_t* destination, const uint8_t* source) {
  destination[0] = source[0];
  destination[1] = source[1];
  destination[2] = source[2];
}

// One frame row of width pixels: the span's positions from sourceRow, the rest from
// backgroundRow in place, or black when there is no background.
inline void DrawRow(uint8_t* frameRow, const uint8_t* sourceRow, const uint8_t* backgroundRow,
                    int32_t width, const ResampledSpan& span) {
  const int32_t lo = span.Empty() ? width : (span.lo < 0 ? 0 : span.lo);
  const int32_t hi = span.Empty() ? width - 1 : (span.hi >= width ? width - 1 : span.hi);
  const int32_t drawnEnd = hi >= lo ? hi + 1 : lo;
  const int32_t leftEnd = lo < width ? lo : width;
  if (backgroundRow) {
    std::memcpy(frameRow, backgroundRow, static_cast<size_t>(leftEnd) * 3);
    if (drawnEnd < width)
      std::memcpy(frameRow + drawnEnd * 3, backgroundRow + drawnEnd * 3,
                  static_cast<size_t>(width - drawnEnd) * 3);
  } else {
    std::memset(frameRow, 0, static_cast<size_t>(leftEnd) * 3);
    if (drawnEnd < width)
      std::memset(frameRow + drawnEnd * 3, 0, static_cast<size_t>(width - drawnEnd) * 3);
  }
  for (int32_t position = lo; position <= hi; ++position)
    CopyPixel(frameRow + position * 3, sourceRow + span.Source(position - span.lo) * 3);
}

// A frame column drawn from one source column through a vertical span.
struct ColumnPlan {
  ResampledSpan span;
  int32_t sourceColumn = 0;
};

// The whole frame, row by row, from per-column plans: where a column's span covers the row, the
// source picture's pixel at (plan's column, span's source row); elsewhere the background in
// place, or black without one.
inline void DrawColumns(uint8_t* frame, const uint8_t* source, const uint8_t* background,
                        int32_t width, int32_t height, const ColumnPlan* plans) {
  const size_t stride = static_cast<size_t>(width) * 3;
  for (int32_t row = 0; row < height; ++row) {
    uint8_t* frameRow = frame + row * stride;
    const uint8_t* backgroundRow = background ? background + row * stride : nullptr;
    for (int32_t column = 0; column < width; ++column) {
      const ColumnPlan& plan = plans[column];
      uint8_t* pixel = frameRow + column * 3;
      if (row >= plan.span.lo && row <= plan.span.hi) {
        const int32_t sourceRow = plan.span.Source(row - plan.span.lo);
        CopyPixel(pixel, source + sourceRow * stride + plan.sourceColumn * 3);
      } else if (backgroundRow) {
        CopyPixel(pixel, backgroundRow + column * 3);
      } else {
        pixel[0] = pixel[1] = pixel[2] = 0;
      }
    }
  }
}

}  // namespace perspective
