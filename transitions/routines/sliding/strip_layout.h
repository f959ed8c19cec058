#pragma once
// The strips and bands that push, cover and wipe share: s vertical strips of width w / s
// (directions 1 and 16) or s horizontal bands of height h / s, the last band reaching the top row
// (directions 4 and 64). Strip or band 0 moves the first way, its neighbours alternate.

#include <algorithm>
#include <cstdint>

#include "transitions/routines/sliding/row_spans.h"

namespace sliding {

struct StripLayout {
  bool valid;      // false for a direction code that names no layout
  bool strips;     // vertical strips, else horizontal bands
  bool firstDown;  // strips: strip 0 moves (or is wiped) downward, else upward
  bool firstLeft;  // bands: band 0 moves (or is wiped) to the left, else to the right
};

inline StripLayout LayoutOf(uint16_t direction) {
  switch (direction) {
    case 1:
      return {true, true, true, false};
    case 16:
      return {true, true, false, false};
    case 4:
      return {true, false, false, true};
    case 64:
      return {true, false, false, false};
    default:
      return {false, false, false, false};
  }
}

// A strip or band count below 1 would divide by zero; one strip is the whole stage.
inline int StripCount(int32_t parameter) { return std::max<int32_t>(parameter, 1); }

// rowFor(frameRow, movesDown) names the source row that a strip moving that way shows in frameRow.
// Columns past the last whole strip are left as they are.
template <class RowFor>
void ComposeStrips(const StageView& stage, int strips, bool firstDown, RowFor rowFor) {
  const int stripWidth = stage.width / strips;
  if (stripWidth <= 0) return;
  for (int row = 0; row < stage.height; ++row) {
    const uint8_t* downRow = rowFor(row, true);
    const uint8_t* upRow = rowFor(row, false);
    const uint8_t* evenRow = firstDown ? downRow : upRow;
    const uint8_t* oddRow = firstDown ? upRow : downRow;
    uint8_t* frame = stage.FrameRow(row);
    for (int k = 0; k < strips; ++k) {
      const int column = k * stripWidth;
      CopySpan(frame, column, (k % 2 == 0) ? evenRow : oddRow, column, stripWidth);
    }
  }
}

// composeRow(row, movesLeft) writes one whole frame row of a band moving that way.
template <class ComposeRow>
void ComposeBands(const StageView& stage, int bands, bool firstLeft, ComposeRow composeRow) {
  const int bandHeight = stage.height / bands;
  for (int row = 0; row < stage.height; ++row) {
    const int band = bandHeight > 0 ? std::min(row / bandHeight, bands - 1) : bands - 1;
    composeRow(row, (band % 2 == 0) == firstLeft);
  }
}

}  // namespace sliding
