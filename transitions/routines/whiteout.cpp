// The old picture fades into its own grey negative, the negative burns out to white, and the new
// picture comes out of the white.

#include <algorithm>
#include <cstring>
#include <memory>
#include <new>

#include "transitions/routines/pixels_byte_chunks.h"
#include "transitions/routines/pixels_stage.h"
#include "transitions/transition_routines.h"

namespace {

PixelStage g_stage;
// 255 - luminance of every old pixel, repeated for its three channels so that every frame loop
// runs over plain bytes and vectorises.
std::unique_ptr<uint8_t[]> g_grey;

void Release() { g_grey.reset(); }

void Begin(const EffectCallBlock* block) {
  Release();
  if (!TakePixelStage(block, &g_stage)) return;
  const size_t pixels = g_stage.Pixels();
  std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[pixels * 3]);
  if (!grey) return;
  const uint8_t* old = g_stage.oldPixels;
  for (size_t p = 0; p < pixels; ++p, old += 3) {
    const uint8_t level = static_cast<uint8_t>(255 - (3 * old[0] + 4 * old[1] + 2 * old[2]) / 9);
    grey[3 * p] = grey[3 * p + 1] = grey[3 * p + 2] = level;
  }
  g_grey = std::move(grey);
}

// (e * grey + (1024 - e) * old) >> 10 = old + floor(e * (grey - old) / 1024). For e < 1024 the
// product fits a 16-bit high multiply: (32e * 2(grey - old)) >> 16, which vectorises.
void FadeToNegative(int32_t e) {
  const uint8_t* old = g_stage.oldPixels;
  uint8_t* out = g_stage.framePixels;
  const size_t bytes = g_stage.Bytes();
  const uint8_t* grey = g_grey.get();
  if (e >= 1024) {
    std::memcpy(out, grey, bytes);
    return;
  }
  const int16_t scale = static_cast<int16_t>(e * 32);
  MapBytes(out, old, grey, bytes, [scale](size_t, uint8_t o, uint8_t g) {
    const int16_t d = static_cast<int16_t>(2 * (g - o));
    return static_cast<uint8_t>(o + static_cast<int16_t>((scale * d) >> 16));
  });
}

// The level table of this third, t = 4v - e, giving v where t <= v, t where v < t < 255 and 255
// where t >= 255, is min(255, max(v, t)): computed in place of a lookup, which would not vectorise.
// e lies in -255..765, so t fits 16 bits.
void BurnOutNegative(int32_t e) {
  const uint8_t* grey = g_grey.get();
  uint8_t* out = g_stage.framePixels;
  const size_t bytes = g_stage.Bytes();
  const int16_t shift = static_cast<int16_t>(e);
  MapBytes(out, grey, grey, bytes, [shift](size_t, uint8_t level, uint8_t) {
    const int16_t v = level;
    const int16_t t = static_cast<int16_t>(4 * v - shift);
    return static_cast<uint8_t>(std::min<int16_t>(255, std::max(v, t)));
  });
}

// ((1024 - e) * 255 + e * new) >> 10 = 255 + floor(e * (new - 255) / 1024), as above.
void ComeOutOfWhite(int32_t e) {
  const uint8_t* in = g_stage.newPixels;
  uint8_t* out = g_stage.framePixels;
  const size_t bytes = g_stage.Bytes();
  if (e >= 1024) {
    std::memcpy(out, in, bytes);
    return;
  }
  const int16_t scale = static_cast<int16_t>(e * 32);
  MapBytes(out, in, in, bytes, [scale](size_t, uint8_t n, uint8_t) {
    const int16_t d = static_cast<int16_t>(2 * (n - 255));
    return static_cast<uint8_t>(255 + static_cast<int16_t>((scale * d) >> 16));
  });
}

void Frame(const EffectCallBlock* block) {
  if (!g_grey) {
    ShowComingPicture(block);
    return;
  }
  const double x = FrameProgress(block);
  if (x <= 0.4) {
    FadeToNegative(static_cast<int32_t>(x * 2560));
  } else if (x <= 0.8) {
    BurnOutNegative(static_cast<int32_t>(765 - (2.5 * x - 1) * 1020));
  } else {
    ComeOutOfWhite(static_cast<int32_t>((5 * x - 4) * 1024));
  }
}

}  // namespace

int32_t WhiteoutTransition(uint32_t phase, EffectCallBlock* block) {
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
