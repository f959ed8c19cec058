// The glyphs ride a line that sweeps in from one stage edge, each stopping at its place as the
// line passes it, so the glyphs farthest from the edge travel longest.
#include <algorithm>

#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

using namespace caption_math;

int32_t StackCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t s = block->step, t = block->stepCount;
  const int32_t sw = block->stageWidth, sh = block->stageHeight;
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) {
    const int32_t gx = Add(b.x, block->glyphs[i].x), gy = Add(b.y, block->glyphs[i].y);
    switch (block->direction) {
      case 1:
        frame.Draw(i, gx, std::min(Div(Mul(Add(b.y, b.h), s), t), gy));
        break;
      case 4:
        frame.Draw(i, std::max(Add(sw, Div(Mul(Sub(b.x, sw), s), t)), gx), gy);
        break;
      case 16:
        frame.Draw(i, gx, std::max(Add(sh, Div(Mul(Sub(b.y, sh), s), t)), gy));
        break;
      case 64:
        frame.Draw(i, std::min(Div(Mul(Add(b.x, b.w), s), t), gx), gy);
        break;
      default:
        frame.Draw(i, gx, gy);
        break;
    }
  }
  return 0;
}
