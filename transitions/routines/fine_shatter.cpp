// The old picture breaks into 2 x 2 pieces that fall and scatter, uncovering the new picture.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "transitions/effect_random.h"
#include "transitions/routines/pixels_shatter_fall.h"
#include "transitions/routines/pixels_stage.h"
#include "transitions/transition_routines.h"

namespace {

PixelStage g_stage;
ShatterFall g_fall;
// Where pieces that left the stage are written, two rows of one piece, so that the frame loop
// has no unpredictable branch.
std::unique_ptr<uint8_t[]> g_offStage;

void Release() {
  g_fall.Release();
  g_offStage.reset();
}

void Begin(const EffectCallBlock* block) {
  Release();
  // Below 4 columns a piece pushed to u = 2 would land left of the stage.
  if (!TakePixelStage(block, &g_stage, 2) || g_stage.width < 4) return;
  EffectSeed(EffectClockMs());
  g_offStage.reset(new (std::nothrow) uint8_t[g_stage.RowBytes() + 6]);
  if (!g_offStage) return;
  g_fall.Build(g_stage.Pixels() / 4, g_stage.width, g_stage.height);
}

void Frame(const EffectCallBlock* block) {
  if (!g_fall.Ready()) {
    ShowComingPicture(block);
    return;
  }
  if (block->frame == 0) {
    std::memcpy(g_stage.framePixels, g_stage.oldPixels, g_stage.Bytes());
    return;
  }
  std::memcpy(g_stage.framePixels, g_stage.newPixels, g_stage.Bytes());
  const int32_t g = ShatterPull(block->frame, block->frames);
  const int32_t w = g_stage.width;
  const int32_t h = g_stage.height;
  const size_t stride = g_stage.RowBytes();
  // Screen row n from the top is buffer row h - 1 - n.
  auto offset = [&](int32_t screenRow, int32_t column) {
    return static_cast<size_t>(h - 1 - screenRow) * stride + static_cast<size_t>(column) * 3;
  };
  uint8_t* frame = g_stage.framePixels;
  // The upper row of a piece; the lower row lies one stride below it.
  uint8_t* const offStage = g_offStage.get() + stride;
  for (int32_t a = 0; a < h / 2; ++a) {
    for (int32_t b = 0; b < w / 2; ++b) {
      const size_t k = static_cast<size_t>(a) * (w / 2) + b;
      const int32_t r = 2 * a + ShatterShift(g_fall.Y(k), g);
      const int32_t u = 2 * b + ShatterShift(g_fall.X(k) - w, g);
      const bool lands = r >= 0 && r < h - 1 && u >= 0 && u < w - 1;
      const size_t landing = lands ? offset(r, w - std::max(u, 2) - 2) : 0;
      uint8_t* toTop = lands ? frame + landing : offStage;
      const uint8_t* top = g_stage.oldPixels + offset(2 * a, w - 2 * b - 2);
      std::memcpy(toTop, top, 6);
      std::memcpy(toTop - stride, top - stride, 6);
    }
  }
}

}  // namespace

int32_t FineShatterTransition(uint32_t phase, EffectCallBlock* block) {
  switch (phase) {
    case EFFECT_BEGIN:
      Begin(block);
      break;
    case EFFECT_FRAME:
      Frame(block);
      break;
    case EFFECT_END:
      Release();
      break;
    default:
      break;
  }
  return 0;
}
