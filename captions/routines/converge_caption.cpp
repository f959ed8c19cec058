// The glyphs come in to their places from a circle around them, each from its own angle, slowing
// as they arrive.
#include <cmath>

#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

using namespace caption_math;

namespace {

// Radians between the directions two neighbouring glyphs come from.
constexpr double kAngleStep = 2.5525435;

}  // namespace

int32_t ConvergeCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t sw = block->stageWidth, sh = block->stageHeight;
  const double radius = std::sqrt(double(Add(Mul(sh, sh), Mul(sw, sw))));
  const double k = EasedProgress(*block);
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) {
    const double angle = i * kAngleStep;
    const int32_t m = Trunc(std::cos(angle) * radius);
    const int32_t o = Trunc(std::sin(angle) * radius);
    const int32_t gx = Add(b.x, block->glyphs[i].x), gy = Add(b.y, block->glyphs[i].y);
    frame.Draw(i, Add(Add(gx, m), Trunc(k * Sub(0, m))), Add(Add(gy, o), Trunc(k * Sub(0, o))));
  }
  return 0;
}
