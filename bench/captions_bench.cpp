// One step of the caption step with ten captions of 255 characters each (their glyphs already
// rasterised, as after the first step of a showing), against restoring the bare picture alone,
// which every step does first. Both run side by side; the ratio is the glyphs' share of a step.
#include <algorithm>
#include <array>
#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

#include "captions/glyph.h"
#include "captions/layout_caption.h"
#include "film/caption.h"
#include "platform/device_context.h"
#include "platform/font_cache.h"
#include "stage/stage_canvas.h"

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kWidth = 800;
constexpr int kHeight = 600;
constexpr int kCaptions = 10;
constexpr int kRuns = 101;

double Median(std::vector<double> v) {
  std::sort(v.begin(), v.end());
  return v[v.size() / 2];
}

// 255 characters: five lines of 49 letters and four line breaks of two characters each.
std::string Text(int seed) {
  std::string text;
  for (int line = 0; line < 5; ++line) {
    if (line) text += "\r\n";
    for (int i = 0; i < 49; ++i) text += char('A' + (seed + line * 7 + i * 3) % 58);
  }
  return text.substr(0, 255);
}

struct Laid {
  int effect;
  CaptionLayoutBlock layout{};
  std::array<Glyph, kMaxCaptionGlyphs> glyphs;
  int count = 0;
};

}  // namespace

int main() {
  platform::DeviceContext dc;
  StageCanvas canvas(kWidth, kHeight, kWidth, kHeight);
  if (!canvas.CreateBuffers(dc)) {
    std::fprintf(stderr, "cannot create the stage buffers\n");
    return 1;
  }
  for (std::size_t i = 0; i < canvas.NewBuffer()->SizeBytes(); ++i)
    canvas.NewBuffer()->Bits()[i] = uint8_t(i * 7);

  platform::FontCache fonts;
  std::vector<Laid> captions(kCaptions);
  for (int c = 0; c < kCaptions; ++c) {
    using namespace caption_layout;
    Laid& laid = captions[c];
    laid.effect = (c * 3) % 27;  // a mix of moving and clipping effects
    SetInt32(laid.layout, kX, 10 + (c % 2) * 380);
    SetInt32(laid.layout, kY, 10 + (c / 2) * 115);
    SetFontInt32(laid.layout, kFontHeight, -14);
    SetFontInt32(laid.layout, kFontWeight, 400);
    SetFaceName(laid.layout, c % 2 ? "Times New Roman" : "Arial");
    SetInt32(laid.layout, kTextColor, 0xFFFFFF);
    SetInt32(laid.layout, kLineSpacing, 100);
    SetInt32(laid.layout, kShadow, c % 3 == 0);
    std::string text = Text(c);
    laid.count = LayoutCaption(laid.layout, text, laid.glyphs.data(), &laid.layout, &fonts);
  }
  for (const Laid& laid : captions) canvas.BeginCaptionEffect(laid.effect);

  auto step = [&](int s) {
    canvas.RestoreFrame();
    for (Laid& laid : captions)
      canvas.CaptionEffectFrame(laid.effect, laid.glyphs.data(), laid.count, &laid.layout, s, 32,
                                &fonts);
  };
  step(32);  // every glyph rasterised once
  std::vector<double> restore, full;
  for (int r = 0; r < kRuns; ++r) {
    auto start = Clock::now();
    canvas.RestoreFrame();
    auto middle = Clock::now();
    step(16 + r % 17);
    auto end = Clock::now();
    restore.push_back(std::chrono::duration<double>(middle - start).count());
    full.push_back(std::chrono::duration<double>(end - middle).count());
  }
  for (const Laid& laid : captions) canvas.EndCaptionEffect(laid.effect);
  int glyphs = 0;
  for (const Laid& laid : captions) glyphs += laid.count;
  const double restoreMs = Median(restore) * 1e3, fullMs = Median(full) * 1e3;
  std::printf("caption step, %d captions, %d glyphs: %.3f ms; RestoreFrame alone: %.3f ms\n",
              kCaptions, glyphs, fullMs, restoreMs);
  std::printf("ratio caption step / RestoreFrame: %.2fx (goal at most 10x)\n", fullMs / restoreMs);
  return 0;
}
