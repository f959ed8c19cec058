#include "transitions/routines/sliding/row_spans.h"
#include "transitions/routines/sliding/strip_layout.h"
#include "transitions/transition_routines.h"

// The old picture stays; the new one slides over it by n = trunc(x * (x * (x * h))) rows
// (strips) or l = trunc(x * (x * (x * w))) columns (bands): slow at first, then faster.
int32_t CoverTransition(uint32_t phase, EffectCallBlock* block) {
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
    const int n = Clamp(static_cast<int64_t>(x * (x * (x * h))), h);
    ComposeStrips(stage, count, layout.firstDown, [&](int row, bool down) {
      if (down) return row < h - n ? stage.OldRow(row) : stage.NewRow(row - (h - n));
      return row < n ? stage.NewRow(h - n + row) : stage.OldRow(row);
    });
  } else {
    const int l = Clamp(static_cast<int64_t>(x * (x * (x * w))), w);
    ComposeBands(stage, count, layout.firstLeft, [&](int row, bool left) {
      uint8_t* frame = stage.FrameRow(row);
      if (left) {
        CopySpan(frame, 0, stage.OldRow(row), 0, w - l);
        CopySpan(frame, w - l, stage.NewRow(row), 0, l);
      } else {
        CopySpan(frame, 0, stage.NewRow(row), w - l, l);
        CopySpan(frame, l, stage.OldRow(row), l, w - l);
      }
    });
  }
  return 0;
}
