// The glyphs spiral in around the block's centre over three turns; each leaves the spiral for its
// place when the shrinking radius passes its own distance from the centre.
#include <cmath>

#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

using namespace caption_math;

namespace {

constexpr double kThreeTurns = 18.849552;  // 6 pi

}  // namespace

int32_t VortexCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  const CaptionBox b = BoxOf(*block);
  const int32_t sw = block->stageWidth, sh = block->stageHeight;
  const int32_t hw = b.w / 2, hh = b.h / 2;
  const int32_t cx = Add(b.x, hw), cy = Add(b.y, hh);
  // The distance from the centre to the farthest stage corner.
  const int32_t dx = cx > sw / 2 ? cx : Sub(sw, cx);
  const int32_t dy = cy > sh / 2 ? cy : Sub(sh, cy);
  const double farthest = std::sqrt(double(dx) * dx + double(dy) * dy);
  const double u = 1 - double(block->step) / double(block->stepCount);
  const double angle = u * kThreeTurns;
  const double r = farthest * u;
  const double cosine = std::cos(angle), sine = std::sin(angle);
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) {
    const double rx = Sub(block->glyphs[i].x, hw), ry = Sub(block->glyphs[i].y, hh);
    const double d = std::sqrt(rx * rx + ry * ry);
    if (r < d || d == 0) {
      frame.DrawInPlace(i);
      continue;
    }
    const double ux = rx / d, uy = ry / d;
    frame.Draw(i, Add(cx, Trunc(r * (ux * cosine - uy * sine))),
               Add(cy, Trunc(r * (ux * sine + uy * cosine))));
  }
  return 0;
}
