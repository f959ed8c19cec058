// The block moves in as a whole from beyond one stage edge, slowing as it arrives.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

using namespace caption_math;

int32_t SlideCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  int32_t sx, sy;
  EntryPoint(*block, b, &sx, &sy);
  const double k = EasedProgress(*block);
  const int32_t bx = Add(sx, Trunc(k * Sub(b.x, sx)));
  const int32_t by = Add(sy, Trunc(k * Sub(b.y, sy)));
  {
    CaptionFrame frame(*block);
    for (int i = 0; i < block->glyphCount; ++i)
      frame.Draw(i, Add(bx, block->glyphs[i].x), Add(by, block->glyphs[i].y));
  }
  block->dc->SelectClipRegion(nullptr);
  return 0;
}
