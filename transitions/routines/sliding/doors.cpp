#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

#include <algorithm>
#include <cstdint>

// The old picture's halves swing away like doors hinged at the sides. With f = (w * i) / N the
// gap, n = (w - f) / 2 the width of each door and q = (((h * i) / N) / 2) / 2, a door column
// shows one old column scaled to hd = h - (2q * k') / n rows by nearest neighbour, centred, with
// the new picture above and below it.
//
// When w - f or h - hd is odd, one column between the gap and the right door, or one row above a
// door column, falls outside both the gap and the door; it shows the new picture (the gap and
// the top margin take it), so every pixel of the frame is written.
//
// Door columns are drawn in tiles of adjacent columns, row by row inside a tile, so that every
// frame row is written in a few contiguous pieces.
namespace {

constexpr int kTileColumns = 64;

struct Doors {
  int n;  // width of each door
  int l;  // w / 2
  int q;  // half of how much shorter the free edge is than the hinge
};

// Old column and shortening (h - hd) of frame column `column` of one of the doors.
struct DoorColumn {
  int source;
  int shortening;
};

DoorColumn ColumnOf(const StageView& stage, const Doors& doors, int column) {
  const int64_t n = doors.n;
  const int64_t twiceQ = 2 * int64_t{doors.q};
  if (column < doors.n) {
    const int64_t k = column;  // k = 0 is the left hinge
    return {static_cast<int>((doors.l * k) / n), static_cast<int>((twiceQ * k) / n)};
  }
  const int64_t k = column - (stage.width - doors.n);  // k = 0 is the right door's free edge
  return {static_cast<int>(stage.width - (doors.l * (n - k)) / n),
          static_cast<int>((twiceQ * (n - k)) / n)};
}

// Pixels are moved four bytes at a time, the fourth byte landing on the next column, which is
// written afterwards: columns of a tile go left to right, tiles too, the right door after the
// left one and the gap after both. Only the stage's last column takes exactly three bytes.
inline void CopyPixelWide(uint8_t* to, const uint8_t* from) {
  uint32_t pixel;
  std::memcpy(&pixel, from, 4);
  std::memcpy(to, &pixel, 4);
}

// The door columns of one tile, one lane per column. The scaling walk (subtract hd from the
// accumulator, advancing the source row by h / hd, while it has reached hd) is kept as the byte
// offset of the source pixel plus the accumulator's remainder, so that a row costs a compare
// and two additions per column, the same for every lane.
struct DoorTile {
  int columns;
  int32_t offset[kTileColumns];      // old pixel of the next output row, bytes from the buffer
  int32_t fraction[kTileColumns];    // (t * h) % hd
  int32_t remainder[kTileColumns];   // h % hd
  int32_t height[kTileColumns];      // hd
  int32_t bottom[kTileColumns];      // first door row
  int32_t top[kTileColumns];         // first row above the door
  int32_t stepBytes[kTileColumns];   // each output row: h / hd subtractions, h / hd rows each
  int32_t carryBytes[kTileColumns];  // one more subtraction when the remainder reaches hd

  // Moves every lane on to its next output row (rows where each door column is drawn). The
  // lanes past `columns` are idle: zero steps, never inside.
  void AdvanceAll() {
    for (int c = 0; c < kTileColumns; ++c) {
      const int32_t fractionNext = fraction[c] + remainder[c];
      const int32_t carry = fractionNext >= height[c] ? -1 : 0;
      fraction[c] = fractionNext - (height[c] & carry);
      offset[c] += stepBytes[c] + (carryBytes[c] & carry);
    }
  }

  // Moves the lanes whose door covers `row` on to their next output row.
  void AdvanceInside(int32_t row) {
    for (int c = 0; c < kTileColumns; ++c) {
      const int32_t inside = ((row >= bottom[c]) & (row < top[c])) ? -1 : 0;
      const int32_t fractionNext = fraction[c] + (remainder[c] & inside);
      const int32_t carry = fractionNext >= height[c] ? -1 : 0;
      fraction[c] = fractionNext - (height[c] & carry);
      offset[c] += (stepBytes[c] & inside) + (carryBytes[c] & carry);
    }
  }
};

void PlanTile(const StageView& stage, const Doors& doors, int begin, int end, DoorTile& tile) {
  const int h = stage.height;
  tile.columns = end - begin;
  for (int c = tile.columns; c < kTileColumns; ++c) {
    tile.offset[c] = tile.fraction[c] = tile.remainder[c] = 0;
    tile.height[c] = 1;
    tile.bottom[c] = tile.top[c] = 0;
    tile.stepBytes[c] = tile.carryBytes[c] = 0;
  }
  for (int c = 0; c < tile.columns; ++c) {
    const DoorColumn door = ColumnOf(stage, doors, begin + c);
    const int32_t height = h - door.shortening;
    const int32_t step = h / height;
    const int32_t stepBytes = step * static_cast<int32_t>(stage.RowBytes());
    tile.offset[c] = door.source * 3;
    tile.fraction[c] = 0;
    tile.remainder[c] = h % height;
    tile.height[c] = height;
    tile.bottom[c] = door.shortening / 2;
    tile.top[c] = door.shortening / 2 + height;
    tile.stepBytes[c] = (h / height) * stepBytes;
    tile.carryBytes[c] = stepBytes;
  }
}

// Old pixels of lanes [from, to) of a tile row; `wide` is the first lane that must not spill.
inline void GatherPixels(uint8_t* frame, const uint8_t* oldPixels, const int32_t* offset, int from,
                         int to, int wide) {
  int c = from;
  for (const int stop = std::min(to, wide); c < stop; ++c) {
    CopyPixelWide(frame + static_cast<size_t>(c) * 3, oldPixels + offset[c]);
  }
  for (; c < to; ++c) std::memcpy(frame + static_cast<size_t>(c) * 3, oldPixels + offset[c], 3);
}

// Where every lane of a tile stands relative to its door, for the rows of one tile.
struct TileRows {
  int lowestBottom;   // rows below it are new across the tile
  int highestBottom;  // from here up to lowestTop every lane is inside its door
  int lowestTop;
  int highestTop;  // rows from here up are new across the tile
};

TileRows RowsOf(const DoorTile& tile, int h) {
  TileRows rows{h, 0, h, 0};
  for (int c = 0; c < tile.columns; ++c) {
    rows.lowestBottom = std::min(rows.lowestBottom, tile.bottom[c]);
    rows.highestBottom = std::max(rows.highestBottom, tile.bottom[c]);
    rows.lowestTop = std::min(rows.lowestTop, tile.top[c]);
    rows.highestTop = std::max(rows.highestTop, tile.top[c]);
  }
  return rows;
}

// Lane by lane: each lane walks its own source rows (the walk vectorises across lanes).
void DrawTileByLanes(const StageView& stage, DoorTile& tile, int begin, int wide) {
  const int h = stage.height;
  const int columns = tile.columns;
  const uint8_t* const oldPixels = stage.oldPixels;
  const TileRows rows = RowsOf(tile, h);
  const size_t tileOffset = static_cast<size_t>(begin) * 3;
  for (int row = 0; row < h; ++row) {
    uint8_t* frame = stage.FrameRow(row) + tileOffset;
    const uint8_t* newRow = stage.NewRow(row) + tileOffset;
    if (row < rows.lowestBottom || row >= rows.highestTop) {
      std::memcpy(frame, newRow, static_cast<size_t>(columns) * 3);
      continue;
    }
    if (row >= rows.highestBottom && row < rows.lowestTop) {
      // Gathered into a line on the stack first, where the spills land: the frame then takes
      // one memcpy per tile row.
      uint8_t line[kTileColumns * 3 + 1];
      GatherPixels(line, oldPixels, tile.offset, 0, columns, wide);
      std::memcpy(frame, line, static_cast<size_t>(columns) * 3);
      tile.AdvanceAll();
      continue;
    }
    // A margin row: stretches of lanes inside their door take old pixels, the rest new ones,
    // left to right so that a wide copy's spill is overwritten by the next stretch.
    int c = 0;
    while (c < columns) {
      const bool inside = row >= tile.bottom[c] && row < tile.top[c];
      int next = c + 1;
      while (next < columns && (row >= tile.bottom[next] && row < tile.top[next]) == inside) ++next;
      if (inside) {
        GatherPixels(frame, oldPixels, tile.offset, c, next, wide);
      } else {
        sliding::CopySpan(frame, c, newRow, c, next - c);
      }
      c = next;
    }
    tile.AdvanceInside(row);
  }
}

// Run by run: neighbouring lanes of one height (a run) share one walk, kept by its first lane.
// Lanes of a run that show neighbouring old columns (a segment) stay neighbours on every row
// and move with one memcpy where segments are long.
void DrawTileByRuns(const StageView& stage, DoorTile& tile, int begin, int wide) {
  const int h = stage.height;
  const int columns = tile.columns;
  const uint8_t* const oldPixels = stage.oldPixels;
  const TileRows rows = RowsOf(tile, h);
  int runLane[kTileColumns + 1];  // first lane of each run, then `columns`
  int runs = 0;
  int segmentStart[kTileColumns + 1];  // first lane of each segment, then `columns`
  int runOfSegment[kTileColumns];
  int segments = 0;
  for (int c = 0; c < columns; ++c) {
    const bool newRun = c == 0 || tile.height[c] != tile.height[c - 1];
    if (newRun) runLane[runs++] = c;
    if (newRun || tile.offset[c] != tile.offset[c - 1] + 3) {
      runOfSegment[segments] = runs - 1;
      segmentStart[segments++] = c;
    }
  }
  runLane[runs] = columns;
  segmentStart[segments] = columns;
  const bool bySegments = segments * 6 <= columns;
  // The lanes' offsets stay their old columns; each run adds its row offset.
  int32_t runRowOffset[kTileColumns];
  for (int r = 0; r < runs; ++r) runRowOffset[r] = 0;

  const size_t tileOffset = static_cast<size_t>(begin) * 3;
  for (int row = 0; row < h; ++row) {
    uint8_t* frame = stage.FrameRow(row) + tileOffset;
    const uint8_t* newRow = stage.NewRow(row) + tileOffset;
    if (row < rows.lowestBottom || row >= rows.highestTop) {
      std::memcpy(frame, newRow, static_cast<size_t>(columns) * 3);
      continue;
    }
    const bool everyLaneInside = row >= rows.highestBottom && row < rows.lowestTop;
    auto inside = [&](int run) {
      const int c = runLane[run];
      return everyLaneInside || (row >= tile.bottom[c] && row < tile.top[c]);
    };
    if (bySegments && everyLaneInside) {
      for (int g = 0; g < segments; ++g) {
        const int first = segmentStart[g];
        std::memcpy(frame + static_cast<size_t>(first) * 3,
                    oldPixels + runRowOffset[runOfSegment[g]] + tile.offset[first],
                    static_cast<size_t>(segmentStart[g + 1] - first) * 3);
      }
    } else {
      uint8_t line[kTileColumns * 3 + 1];
      for (int r = 0; r < runs; ++r) {
        const int first = runLane[r];
        const int last = runLane[r + 1];
        if (inside(r)) {
          GatherPixels(line, oldPixels + runRowOffset[r], tile.offset, first, last, wide);
        } else {
          sliding::CopySpan(line, first, newRow, first, last - first);
        }
      }
      std::memcpy(frame, line, static_cast<size_t>(columns) * 3);
    }
    for (int r = 0; r < runs; ++r) {
      if (!inside(r)) continue;
      const int c = runLane[r];
      const int32_t fractionNext = tile.fraction[c] + tile.remainder[c];
      const bool carry = fractionNext >= tile.height[c];
      tile.fraction[c] = carry ? fractionNext - tile.height[c] : fractionNext;
      runRowOffset[r] += tile.stepBytes[c] + (carry ? tile.carryBytes[c] : 0);
    }
  }
}

// Frame columns [begin, end) of one door. Walking runs pays where long segments can move with
// memcpy (the first frames, while the doors have hardly turned); elsewhere lanes are faster.
void DrawDoorTile(const StageView& stage, const Doors& doors, int begin, int end) {
  DoorTile tile;
  PlanTile(stage, doors, begin, end, tile);
  const int wide = end == stage.width ? tile.columns - 1 : tile.columns;
  int segments = 1;
  for (int c = 1; c < tile.columns; ++c) {
    segments += tile.height[c] != tile.height[c - 1] || tile.offset[c] != tile.offset[c - 1] + 3;
  }
  if (segments * 6 <= tile.columns) {
    DrawTileByRuns(stage, tile, begin, wide);
  } else {
    DrawTileByLanes(stage, tile, begin, wide);
  }
}

void DrawDoor(const StageView& stage, const Doors& doors, int begin, int end) {
  for (int tile = begin; tile < end; tile += kTileColumns) {
    DrawDoorTile(stage, doors, tile, std::min(tile + kTileColumns, end));
  }
}

}  // namespace

int32_t DoorsTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (!TakeSlidingFrame(phase, block, &stage)) return 0;
  // Source offsets are kept in 32 bits; no stage comes near that size.
  if (stage.Bytes() > static_cast<size_t>(INT32_MAX)) {
    stage.ShowNew();
    return 0;
  }
  const int w = stage.width;
  const int h = stage.height;
  const int f = Clamp(MulDiv(w, block->frame, block->frames), w);
  const int g = Clamp(MulDiv(h, block->frame, block->frames), h) / 2;
  const Doors doors{(w - f) / 2, w / 2, g / 2};
  const int n = doors.n;

  DrawDoor(stage, doors, 0, n);
  DrawDoor(stage, doors, w - n, w);
  for (int row = 0; row < h; ++row) {
    CopySpan(stage.FrameRow(row), n, stage.NewRow(row), n, w - 2 * n);
  }
  return 0;
}
