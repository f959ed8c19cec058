/*
 * Turns the frame's progress into a shift, then hands ComposeStrips or ComposeBands a lambda that
 * picks old and new pixels for each row; the function itself keeps nothing between calls.
 */
#include "transitions/routines/sliding/row_spans.h"
#include "transitions/routines/sliding/strip_layout.h"
#include "transitions/transition_routines.h"

// The new picture pushes the old one out: both move by the same j rows (strips) or g columns
// (bands), j = trunc(x * h), g = trunc(x * w).
int32_t PushTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  if (phase != EFFECT_FRAME || !HasStage(block)) return 0;
  const StageView stage = ViewOf(*block);
  const StripLayout layout = LayoutOf(block->direction);
  if (!FrameCountUsable(block) || !layout.valid) {
    stage.ShowNew();
    return 0;
  }
  const int w = stage.width;
  const int h = stage.height;
  const double x = stage.Progress();
  const int count = StripCount(block->parameter);

  if (layout.strips) {
    // Clamping j to 0..h keeps both row lookups below inside the stage, even for frames outside
    // 0..N.
    const int j = Clamp(static_cast<int64_t>(x * h), h);
    ComposeStrips(stage, count, layout.firstDown, [&](int row, bool down) {
      // With h = 100 and j = 30, row 69 shows old row 99 and row 70 new row 0.
      if (down) return row < h - j ? stage.OldRow(row + j) : stage.NewRow(row - (h - j));
      return row < j ? stage.NewRow(h - j + row) : stage.OldRow(row - j);
    });
  } else {
    const int g = Clamp(static_cast<int64_t>(x * w), w);
    ComposeBands(stage, count, layout.firstLeft, [&](int row, bool left) {
      uint8_t* frame = stage.FrameRow(row);
      if (left) {
        // The two widths add up to w, so the row is fully written; at g = 0 or g = w CopySpan
        // skips the empty one.
        CopySpan(frame, 0, stage.OldRow(row), g, w - g);
        CopySpan(frame, w - g, stage.NewRow(row), 0, g);
      } else {
        CopySpan(frame, 0, stage.NewRow(row), w - g, g);
        CopySpan(frame, g, stage.OldRow(row), 0, w - g);
      }
    });
  }
  return 0;
}
