// The glyphs fly in from beyond one stage edge one after another, each slowing as it arrives:
// in a scrambled order (parameter 1) or line by line.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

using namespace caption_math;

namespace {

// When each glyph of a group of 32 sets off, in units of the span: a permutation of 0 to 31.
constexpr int32_t kScrambledDelays[32] = {3,  8,  26, 15, 1,  18, 7,  20, 12, 9, 21,
                                          6,  23, 31, 28, 19, 22, 4,  30, 11, 0, 13,
                                          29, 27, 10, 16, 5,  25, 17, 2,  24, 14};

// Each glyph travels for this many units of the span.
constexpr int32_t kFlightLength = 100;

}  // namespace

int32_t FlyInCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t s = block->step, t = block->stepCount;
  const bool scrambled = block->parameter == 1;
  int32_t span;
  if (scrambled) {
    span = Div(Mul(131, s), t);
  } else {
    const int32_t lastLine = block->glyphCount > 0 ? block->glyphs[block->glyphCount - 1].line : 0;
    span = Div(Mul(Add(lastLine, kFlightLength), s), t);
  }
  int32_t sx, sy;
  EntryPoint(*block, b, &sx, &sy);
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) {
    const Glyph& glyph = block->glyphs[i];
    const int32_t delay = scrambled ? kScrambledDelays[i % 32] : glyph.line;
    const int32_t e = Sub(span, delay);
    if (e < 0) continue;
    if (e >= kFlightLength) {
      frame.DrawInPlace(i);
      continue;
    }
    const double q = e * 0.01;
    const double kq = q * (2 - q);
    frame.Draw(i, Add(Add(sx, Trunc(kq * Sub(b.x, sx))), glyph.x),
               Add(Add(sy, Trunc(kq * Sub(b.y, sy))), glyph.y));
  }
  return 0;
}
