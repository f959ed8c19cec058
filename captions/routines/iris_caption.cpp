// The caption stays in place and is shown through a circle that opens from its centre.
#include <cmath>

#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"
#include "platform/clip_region.h"

using namespace caption_math;

int32_t IrisCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t s = block->step, t = block->stepCount;
  const int32_t cx = Add(b.x, b.w / 2), cy = Add(b.y, b.h / 2);
  // Half the diagonal, rounded down, plus one: the circle at the last step covers the block.
  const int32_t quarter = Add(Mul(b.h, b.h), Mul(b.w, b.w)) >> 2;
  const int32_t r = Div(Mul(Add(Trunc(std::sqrt(double(quarter))), 1), s), t);
  const platform::ClipRegion region =
      platform::ClipRegion::Ellipse(Sub(cx, r), Sub(cy, r), Add(cx, r), Add(cy, r));
  block->dc->SelectClipRegion(&region);
  {
    CaptionFrame frame(*block);
    for (int i = 0; i < block->glyphCount; ++i) frame.DrawInPlace(i);
  }
  block->dc->SelectClipRegion(nullptr);
  return 0;
}
