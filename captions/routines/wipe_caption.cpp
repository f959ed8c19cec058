// The caption stays in place; a rectangle of it grows from one edge.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"
#include "platform/clip_region.h"

using namespace caption_math;

int32_t WipeCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t s = block->step, t = block->stepCount;
  const int32_t right = Add(b.x, b.w), bottom = Add(b.y, b.h);
  // Multiplying before dividing keeps the fraction: a box 200 wide at step 3 of 10 shows 60, and
  // at the last step all 200.
  const int32_t across = Div(Mul(b.w, s), t), down = Div(Mul(b.h, s), t);
  platform::ClipRegion region;
  switch (block->direction) {
    case 1:
      region = platform::ClipRegion::Rectangle(b.x, b.y, right, Add(b.y, down));
      break;
    case 4:
      // The right edge stays fixed while the left one moves: with right at 300 and across at 60,
      // the strip runs from 240 to 300.
      region = platform::ClipRegion::Rectangle(Sub(right, across), b.y, right, bottom);
      break;
    case 16:
      region = platform::ClipRegion::Rectangle(b.x, Sub(bottom, down), right, bottom);
      break;
    case 64:
      region = platform::ClipRegion::Rectangle(b.x, b.y, Add(b.x, across), bottom);
      break;
    default:
      break;  // no edge to wipe from: the caption whole
  }
  block->dc->SelectClipRegion(&region);
  {
    CaptionFrame frame(*block);
    for (int i = 0; i < block->glyphCount; ++i) frame.DrawInPlace(i);
  }
  // Lifts the clip so that later drawing on this device context is not cut to the strip.
  block->dc->SelectClipRegion(nullptr);
  return 0;
}
