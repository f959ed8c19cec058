#pragma once
// A frame whose columns are each one source column resampled vertically (a flap or card turning
// about a vertical line). One plan per column, kept in working state. Neighbouring columns with
// the same vertical span take the same source row in every frame row, so the frame is drawn row
// by row over runs of such columns: one source row per run and row, then a gather of the run's
// source columns from it.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <new>

#include "transitions/routines/perspective/resampled_span.h"

namespace perspective {

class ColumnPlans {
 public:
  // Builds room for a stage of width x height; false when memory runs out.
  bool Allocate(int32_t width, int32_t height) {
    Release();
    if (width <= 0 || height <= 0) return false;
    const size_t count = static_cast<size_t>(width);
    m_spans.reset(new (std::nothrow) ResampledSpan[count]);
    m_offsets.reset(new (std::nothrow) int32_t[count]);
    m_runs.reset(new (std::nothrow) Run[count]);
    if (!m_spans || !m_offsets || !m_runs) {
      Release();
      return false;
    }
    m_width = width;
    m_height = height;
    return true;
  }

  void Release() {
    m_spans.reset();
    m_offsets.reset();
    m_runs.reset();
    m_width = 0;
    m_height = 0;
  }

  bool Fits(int32_t width, int32_t height) const {
    return m_runs && width == m_width && height == m_height;
  }

  // Frame column `column` shows source column sourceColumn (0 to width - 1) through span, whose
  // positions are frame rows; outside the span the background.
  void Set(int32_t column, int32_t sourceColumn, const ResampledSpan& span) {
    m_spans[column] = span;
    m_offsets[column] = sourceColumn * 3;
  }

  void Clear(int32_t column) { Set(column, 0, ResampledSpan{}); }

  // Draws the frame from source; outside each column's span the background in place, or black
  // when background is null.
  void Draw(uint8_t* frame, const uint8_t* source, const uint8_t* background) {
    const int32_t width = m_width;
    const int32_t height = m_height;
    const size_t stride = static_cast<size_t>(width) * 3;
    const int32_t runCount = GatherRuns();
    const Run* runs = m_runs.get();
    const int32_t* offsets = m_offsets.get();
    for (int32_t row = 0; row < height; ++row) {
      uint8_t* frameRow = frame + row * stride;
      const uint8_t* backgroundRow = background ? background + row * stride : nullptr;
      for (int32_t r = 0; r < runCount; ++r) {
        const Run& run = runs[r];
        uint8_t* target = frameRow + run.begin * 3;
        const int32_t count = run.end - run.begin;
        if (row < run.lo || row > run.hi) {
          if (!backgroundRow)
            std::memset(target, 0, static_cast<size_t>(count) * 3);
          else if (count >= 16)
            std::memcpy(target, backgroundRow + run.begin * 3, static_cast<size_t>(count) * 3);
          else
            Gather(target, backgroundRow + run.begin * 3, kIdentity, count,
                   run.end == width ? count - 1 : count);
          continue;
        }
        const ResampledSpan& span = m_spans[run.begin];
        const int32_t sourceRow =
            run.walks ? run.first + static_cast<int32_t>(((row - run.lo) * run.reciprocal) >> 32)
                      : span.Source(row - span.lo);
        Gather(target, source + sourceRow * stride, offsets + run.begin, count, run.wide);
      }
    }
  }

 private:
  // Columns begin to end - 1 share one span. The first `wide` of them may use four-byte moves:
  // neither the frame column nor the source column is the last one of its row.
  struct Run {
    int32_t begin = 0;
    int32_t end = 0;
    int32_t wide = 0;
    int32_t lo = 1;
    int32_t hi = 0;
    int32_t first = 0;
    uint64_t reciprocal = 0;
    bool walks = false;  // source rows need no clamp: first + floor(t * reciprocal / 2^32)
  };

  // Byte offsets of the first 16 pixels, for short background runs.
  static constexpr int32_t kIdentity[16] = {0,  3,  6,  9,  12, 15, 18, 21,
                                            24, 27, 30, 33, 36, 39, 42, 45};

  static bool SameSpan(const ResampledSpan& a, const ResampledSpan& b) {
    if (a.Empty() || b.Empty()) return a.Empty() == b.Empty();
    return a.lo == b.lo && a.hi == b.hi && a.first == b.first && a.step == b.step &&
           a.last == b.last && a.sourceLength == b.sourceLength &&
           a.destinationLength == b.destinationLength;
  }

  int32_t GatherRuns() {
    int32_t count = 0;
    const int32_t lastOffset = (m_width - 1) * 3;
    for (int32_t column = 0; column < m_width; ++column) {
      const bool wide = column < m_width - 1 && m_offsets[column] < lastOffset;
      const ResampledSpan& span = m_spans[column];
      if (count > 0 && SameSpan(m_spans[m_runs[count - 1].begin], span)) {
        Run& run = m_runs[count - 1];
        if (wide && run.wide == run.end - run.begin) ++run.wide;
        run.end = column + 1;
        continue;
      }
      Run run;
      run.begin = column;
      run.end = column + 1;
      run.wide = wide ? 1 : 0;
      if (!span.Empty()) {
        run.lo = span.lo < 0 ? 0 : span.lo;
        run.hi = span.hi >= m_height ? m_height - 1 : span.hi;
        run.first = span.first;
        run.reciprocal = span.reciprocal;
        run.walks = span.lo >= 0 && WalksUnclamped(span) && span.last < m_height;
      }
      m_runs[count++] = run;
    }
    return count;
  }

  // Four-byte moves for the first `wide` pixels: each spills one byte into the next frame pixel,
  // which is written next, and reads one byte past the source pixel, still in its row.
  static void Gather(uint8_t* target, const uint8_t* sourceRow, const int32_t* offsets,
                     int32_t count, int32_t wide) {
    int32_t k = 0;
    for (; k < wide; ++k) {
      uint32_t value;
      std::memcpy(&value, sourceRow + offsets[k], 4);
      std::memcpy(target + k * 3, &value, 4);
    }
    for (; k < count; ++k) CopyPixel(target + k * 3, sourceRow + offsets[k]);
  }

  std::unique_ptr<ResampledSpan[]> m_spans;
  std::unique_ptr<int32_t[]> m_offsets;
  std::unique_ptr<Run[]> m_runs;
  int32_t m_width = 0;
  int32_t m_height = 0;
};

}  // namespace perspective
