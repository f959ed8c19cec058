// The caption stays in place and is shown through a box that opens from its centre: bit 64 of
// the direction opens it horizontally, bit 1 vertically.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"
#include "platform/clip_region.h"

using namespace caption_math;

int32_t BoxOpenCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t s = block->step, t = block->stepCount;
  const int32_t f = (block->direction & 64) ? Div(Sub(b.w, Div(Mul(b.w, s), t)), 2) : 0;
  const int32_t g = (block->direction & 1) ? Div(Sub(b.h, Div(Mul(b.h, s), t)), 2) : 0;
  const platform::ClipRegion region = platform::ClipRegion::Rectangle(
      Add(b.x, f), Add(b.y, g), Sub(Add(b.x, b.w), f), Sub(Add(b.y, b.h), g));
  block->dc->SelectClipRegion(&region);
  {
    CaptionFrame frame(*block);
    for (int i = 0; i < block->glyphCount; ++i) frame.DrawInPlace(i);
  }
  block->dc->SelectClipRegion(nullptr);
  return 0;
}
