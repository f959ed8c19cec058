#include <cstring>
#include <memory>
#include <new>

#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/common/stage_view.h"
#include "transitions/transition_routines.h"

// A pinch line crosses the stage from the right edge to the left; each column of the old picture
// left of it and of the new picture right of it is squeezed toward the stage's middle row by an
// inset that grows with the square of its distance from the flat part, on black.
namespace {

// Consecutive columns that take the same picture with the same inset.
struct ColumnRun {
  int32_t first;
  int32_t count;
  int32_t inset;
  const uint8_t* picture;
  bool slack;  // the row has room for 16-byte pieces past this run's end
};

struct CurvedPageState {
  StageView stage;         // pointers and sizes taken at Begin
  int32_t insetCount = 0;  // h / 2 + 1
  // Byte offset of the source row that frame row y shows under inset I, at
  // [y * insetCount + I]; -1 where the row is black. Depends on the stage height alone.
  std::unique_ptr<int32_t[]> sourceRows;
  std::unique_ptr<ColumnRun[]> runs;  // one frame's runs, at most one per column
};

// What the routine keeps from Begin to End.
struct CurvedPageRoutineState {
  CurvedPageState state;
  bool begun = false;
};

CurvedPageRoutineState& State() { return RoutineState<CurvedPageRoutineState>(); }

void Begin(const EffectCallBlock& block) {
  CurvedPageRoutineState& kept = State();
  kept.begun = false;
  const int32_t w = block.width;
  const int32_t h = block.height;
  if (w <= 0 || h <= 0) return;
  const int32_t insetCount = h / 2 + 1;
  kept.state.sourceRows.reset(
      new (std::nothrow) int32_t[static_cast<size_t>(h) * static_cast<size_t>(insetCount)]);
  kept.state.runs.reset(new (std::nothrow) ColumnRun[static_cast<size_t>(w)]);
  if (!kept.state.sourceRows || !kept.state.runs) {
    kept.state.sourceRows.reset();
    kept.state.runs.reset();
    return;
  }
  const int64_t stride = static_cast<int64_t>(w) * 3;
  for (int32_t y = 0; y < h; ++y) {
    int32_t* row = &kept.state.sourceRows[static_cast<size_t>(y) * insetCount];
    for (int32_t inset = 0; inset < insetCount; ++inset) {
      // h source rows resampled into the rows between the insets, nearest neighbour from the
      // bottom inset row upward.
      const int64_t shown = h - 2 * inset;
      const int64_t j = y - inset;
      row[inset] = j < 0 || j >= shown ? -1 : static_cast<int32_t>((j * h) / shown * stride);
    }
  }
  TakeStageView(&block, &kept.state.stage);
  kept.state.insetCount = insetCount;
  kept.begun = true;
}

void End() {
  CurvedPageRoutineState& kept = State();
  kept.begun = false;
  kept.state.sourceRows.reset();
  kept.state.runs.reset();
}

// Copies a run of pixels. Runs are short where the squeeze is strong, so they move in 16-byte
// pieces that may run on into the next run's bytes, which that run then writes; `slack` says the
// row has room for that after this run.
void CopyRun(uint8_t* out, const uint8_t* in, size_t bytes, bool slack) {
  if (!slack || bytes > 64) {
    std::memcpy(out, in, bytes);
    return;
  }
  for (size_t b = 0; b < bytes; b += 16) std::memcpy(out + b, in + b, 16);
}

void ClearRun(uint8_t* out, size_t bytes, bool slack) {
  if (!slack || bytes > 64) {
    std::memset(out, 0, bytes);
    return;
  }
  for (size_t b = 0; b < bytes; b += 16) std::memset(out + b, 0, 16);
}

void Frame(int32_t frame, int32_t frames) {
  CurvedPageRoutineState& kept = State();
  const StageView& stage = kept.state.stage;
  const int32_t w = stage.width;
  const int32_t h = stage.height;
  const size_t bytes = static_cast<size_t>(w) * h * 3;
  const int64_t p = (static_cast<int64_t>(frame) * 100) / frames;
  if (p <= 0) {
    std::memcpy(stage.framePixels, stage.oldPixels, bytes);
    return;
  }
  if (p >= 100) {
    std::memcpy(stage.framePixels, stage.newPixels, bytes);
    return;
  }
  const int64_t n = (3 * static_cast<int64_t>(w) * p) / 100;
  const int64_t halfHeight = h / 2;
  const int64_t widthSquared = static_cast<int64_t>(w) * w;
  auto inset = [&](int64_t k) { return static_cast<int32_t>((k * k * halfHeight) / widthSquared); };

  int32_t runCount = 0;
  for (int32_t c = 0; c < w; ++c) {
    const uint8_t* picture;
    int32_t columnInset;
    if (n <= w) {
      picture = stage.oldPixels;
      columnInset = c < w - n ? 0 : inset(c - (w - n));
    } else if (n <= 2 * static_cast<int64_t>(w)) {
      const int64_t s = n - w;
      if (c < w - s) {
        picture = stage.oldPixels;
        columnInset = inset(s + c);
      } else {
        picture = stage.newPixels;
        columnInset = inset(2 * static_cast<int64_t>(w) - c - s);
      }
    } else {
      const int64_t flatFrom = 3 * static_cast<int64_t>(w) - n;
      picture = stage.newPixels;
      columnInset = c < flatFrom ? inset(flatFrom - c) : 0;
    }
    ColumnRun* last = runCount > 0 ? &kept.state.runs[runCount - 1] : nullptr;
    if (last && last->picture == picture && last->inset == columnInset) {
      ++last->count;
    } else {
      kept.state.runs[runCount++] = {c, 1, columnInset, picture, false};
    }
  }
  const size_t stride = static_cast<size_t>(w) * 3;
  for (int32_t k = 0; k < runCount; ++k) {
    ColumnRun& run = kept.state.runs[k];
    const size_t rounded = (3 * static_cast<size_t>(run.count) + 15) / 16 * 16;
    run.slack = 3 * static_cast<size_t>(run.first) + rounded <= stride;
  }

  for (int32_t y = 0; y < h; ++y) {
    const int32_t* sourceRows =
        &kept.state.sourceRows[static_cast<size_t>(y) * kept.state.insetCount];
    uint8_t* frameRow = stage.framePixels + y * stride;
    for (int32_t k = 0; k < runCount; ++k) {
      const ColumnRun& run = kept.state.runs[k];
      const int32_t offset = sourceRows[run.inset];
      uint8_t* out = frameRow + 3 * static_cast<size_t>(run.first);
      const size_t runBytes = 3 * static_cast<size_t>(run.count);
      if (offset < 0) {
        ClearRun(out, runBytes, run.slack);
      } else {
        CopyRun(out, run.picture + offset + 3 * static_cast<size_t>(run.first), runBytes,
                run.slack);
      }
    }
  }
}

}  // namespace

int32_t CurvedPageTransition(uint32_t phase, EffectCallBlock* block) {
  CurvedPageRoutineState& kept = State();
  if (phase == EFFECT_BEGIN) {
    Begin(*block);
  } else if (phase == EFFECT_END) {
    End();
  } else if (phase == EFFECT_FRAME) {
    if (kept.begun && block->frames > 0) {
      Frame(block->frame, block->frames);
    } else {
      ShowComingPicture(block);
    }
  }
  return 0;
}
