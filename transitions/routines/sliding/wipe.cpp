#include "transitions/routines/sliding/row_spans.h"
#include "transitions/routines/sliding/strip_layout.h"
#include "transitions/transition_routines.h"

// Nothing moves: n = trunc(x * (x * (x * h))) rows of every strip, or l = trunc(x * (x * (x * w)))
// columns of every band, show the new picture in place.
int32_t WipeTransition(uint32_t phase, EffectCallBlock* block) {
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
      const bool isNew = down ? row >= h - n : row < n;
      return isNew ? stage.NewRow(row) : stage.OldRow(row);
    });
  } else {
    const int l = Clamp(static_cast<int64_t>(x * (x * (x * w))), w);
    ComposeBands(stage, count, layout.firstLeft, [&](int row, bool left) {
      if (left) {
        SplitRow(stage, row, w - l, w);
      } else {
        SplitRow(stage, row, 0, l);
      }
    });
  }
  return 0;
}
