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

// Whether first + floor(t * source / destination) stays within 0..last for every drawn t with
// step 1, so that the plain fixed-point walk needs no clamp (the count only grows with t).
inline bool WalksUnclamped(const ResampledSpan& span) {
  if (span.Empty() || span.step != 1 || span.destinationLength > 65536) return false;
  const uint64_t count = (static_cast<uint64_t>(span.hi - span.lo) * span.reciprocal) >> 32;
  return static_cast<uint64_t>(span.first) + count <= static_cast<uint64_t>(span.last);
}

// Pixels t = 0..count - 1 of target from base + floor(t * increment / 2^32) * 3, the first wide
// of them by four-byte moves (each spilling one byte that the next pixel overwrites). One copy, out
// of line and built with its loop aligned: inlined into each routine, the compiler left the loop
// unaligned and its time per frame moved by a third with where it landed (pendulum 166 or 229 us
// from the same source).
void WalkUnclamped(uint8_t* target, const uint8_t* base, uint64_t increment, int32_t count,
                   int32_t wide);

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
  if (hi < lo) return;
  if (lo == span.lo && WalksUnclamped(span)) {
    // Four-byte moves while both the pixel written next and the source pixel after the one read
    // lie in their rows; the spill is overwritten by the next pixel.
    const int32_t count = hi - lo + 1;
    const int64_t roomInSource = static_cast<int64_t>(width) - 2 - span.first;
    int64_t wide = count - 1;
    if (roomInSource < 0) {
      wide = 0;
    } else {
      // Smallest t whose source index passes width - 2.
      const int64_t passing =
          ((roomInSource + 1) * span.destinationLength + span.sourceLength - 1) / span.sourceLength;
      if (passing < wide) wide = passing;
    }
    WalkUnclamped(frameRow + lo * 3, sourceRow + span.first * 3, span.reciprocal, count,
                  static_cast<int32_t>(wide));
    return;
  }
  for (int32_t position = lo; position <= hi; ++position)
    CopyPixel(frameRow + position * 3, sourceRow + span.Source(position - span.lo) * 3);
}

}  // namespace perspective
