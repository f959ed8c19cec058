// The old picture fades into its own grey negative, the negative burns out to white, and the new
// picture comes out of the white.

#include <cstring>
#include <memory>
#include <new>

#include "transitions/routines/pixels_stage.h"
#include "transitions/transition_routines.h"

namespace {

PixelStage g_stage;
std::unique_ptr<uint8_t[]> g_grey;   // 255 - luminance of every old pixel
std::unique_ptr<uint8_t[]> g_table;  // grey level -> channel value, refilled per frame

void Release() {
  g_grey.reset();
  g_table.reset();
}

void Begin(const EffectCallBlock* block) {
  Release();
  if (!TakePixelStage(block, &g_stage)) return;
  const size_t pixels = g_stage.Pixels();
  std::unique_ptr<uint8_t[]> grey(new (std::nothrow) uint8_t[pixels]);
  std::unique_ptr<uint8_t[]> table(new (std::nothrow) uint8_t[256]);
  if (!grey || !table) return;
  const uint8_t* old = g_stage.oldPixels;
  for (size_t p = 0; p < pixels; ++p, old += 3)
    grey[p] = static_cast<uint8_t>(255 - (3 * old[0] + 4 * old[1] + 2 * old[2]) / 9);
  g_grey = std::move(grey);
  g_table = std::move(table);
}

// (e * grey + (1024 - e) * old) >> 10 = old + floor(e * (grey - old) / 1024). For e < 1024 the
// product fits a 16-bit high multiply: (32e * 2(grey - old)) >> 16, which vectorises.
void FadeToNegative(int32_t e) {
  const uint8_t* old = g_stage.oldPixels;
  uint8_t* out = g_stage.framePixels;
  const size_t pixels = g_stage.Pixels();
  const uint8_t* grey = g_grey.get();
  if (e >= 1024) {
    for (size_t p = 0; p < pixels; ++p) out[3 * p] = out[3 * p + 1] = out[3 * p + 2] = grey[p];
    return;
  }
  const int16_t scale = static_cast<int16_t>(e * 32);
  for (size_t p = 0; p < pixels; ++p) {
    const int16_t g = grey[p];
    for (size_t c = 0; c < 3; ++c) {
      const int16_t o = old[3 * p + c];
      const int16_t d = static_cast<int16_t>(2 * (g - o));
      out[3 * p + c] = static_cast<uint8_t>(o + static_cast<int16_t>((scale * d) >> 16));
    }
  }
}

void BurnOutNegative(int32_t e) {
  uint8_t* table = g_table.get();
  for (int32_t v = 0; v < 256; ++v) {
    const int32_t t = 4 * v - e;
    table[v] = static_cast<uint8_t>(t <= v ? v : (t < 255 ? t : 255));
  }
  const uint8_t* grey = g_grey.get();
  uint8_t* out = g_stage.framePixels;
  const size_t pixels = g_stage.Pixels();
  for (size_t p = 0; p < pixels; ++p) out[3 * p] = out[3 * p + 1] = out[3 * p + 2] = table[grey[p]];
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
  for (size_t j = 0; j < bytes; ++j) {
    const int16_t d = static_cast<int16_t>(2 * (in[j] - 255));
    out[j] = static_cast<uint8_t>(255 + static_cast<int16_t>((scale * d) >> 16));
  }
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
