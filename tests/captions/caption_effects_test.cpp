// The caption effect routines drawing real glyphs: where each effect puts the caption at the
// first, middle and last steps, and the numbers that decide it.
#include <gtest/gtest.h>

#include <memory>

#include "captions/caption_effect_routines.h"
#include "captions/caption_effect_table.h"
#include "captions/routines/caption_frame.h"
#include "effects/effect_phase.h"
#include "platform/font_cache.h"
#include "tests/captions/caption_fixture.h"

namespace {

using namespace caption_test;
using platform::Surface;

struct Stage {
  int stageWidth = 800;
  int stageHeight = 600;
  platform::FontCache fonts;

  Surface Draw(CaptionEffectRoutine routine, uint16_t direction, int32_t parameter, Laid& laid,
               int step, int steps = 32) {
    Surface surface(800, 600);
    platform::DeviceContext dc(&surface);
    CaptionCallBlock block;
    block.dc = &dc;
    block.layout = &laid.layout;
    block.glyphs = laid.glyphs.data();
    block.glyphCount = laid.count;
    block.stageWidth = stageWidth;
    block.stageHeight = stageHeight;
    block.step = step;
    block.stepCount = steps;
    block.direction = direction;
    block.parameter = parameter;
    block.fonts = &fonts;
    routine(EFFECT_FRAME, &block);
    return surface;
  }
  Surface Draw(int position, Laid& laid, int step) {
    const CaptionEffectRecord& r = CaptionEffectRecords()[position];
    return Draw(r.routine, r.direction, r.parameter, laid, step);
  }
};

Laid SampleCaption() { return LayOut(Layout(300, 250, "Arial", -40, 1), "Ab Cd\r\nEfgh"); }

TEST(CaptionEffects, EveryEffectEndsCompleteAndInPlaceAndIsPartialHalfway) {
  Stage run;
  Laid laid = SampleCaption();
  const Surface complete = run.Draw(PlainCaption, 0, 0, laid, 0);
  ASSERT_FALSE(Blank(complete));
  for (int position = 0; position < kRandomCaptionEffect; ++position) {
    SCOPED_TRACE(std::string("effect ") + CaptionEffectName(position));
    EXPECT_TRUE(Same(run.Draw(position, laid, 32), complete));
    const Surface half = run.Draw(position, laid, 16);
    const bool halfTime = CaptionEffectRecords()[position].routine == HalfTimeCaption;
    EXPECT_EQ(Same(half, complete), halfTime);
  }
}

TEST(CaptionEffects, AtTheFirstStepClipsAndHalfTimeShowNothing) {
  Stage run;
  Laid laid = SampleCaption();
  for (CaptionEffectRoutine routine : {WipeCaption, IrisCaption, HalfTimeCaption})
    for (uint16_t direction : {1, 4, 16, 64})
      EXPECT_TRUE(Blank(run.Draw(routine, direction, 0, laid, 0)));
  EXPECT_TRUE(Blank(run.Draw(HalfTimeCaption, 0, 0, laid, 15)));
  // The box opens from a line at most one pixel wide.
  const Box box = RedBox(run.Draw(BoxOpenCaption, 85, 0, laid, 0));
  EXPECT_TRUE(box.Empty() || (box.right - box.left <= 0));
}

TEST(CaptionEffects, IrisRadiusOfA300By40BlockHalfwayIs76) {
  Stage run;
  // A row of underlined spaces: a solid line through the middle of a 300 x 40 block.
  Laid laid{Layout(100, 100, "Arial", -30)};
  caption_layout::SetFontByte(laid.layout, caption_layout::kFontUnderline, 1);
  auto font = FontOf(laid.layout);
  const int advance = font->CharacterExtent(' ').cx;
  ASSERT_GT(advance, 0);
  for (int x = 0; x < 300; x += advance)
    laid.glyphs[laid.count++] = Glyph{' ', 0, x, 20, advance, 0};
  caption_layout::SetInt32(laid.layout, caption_layout::kBlockWidth, 300);
  caption_layout::SetInt32(laid.layout, caption_layout::kBlockHeight, 40);
  const Surface whole = run.Draw(IrisCaption, 0, 0, laid, 32);
  const int row = RedBox(whole).top;
  ASSERT_TRUE(IsRed(whole, 101, row) && IsRed(whole, 398, row));
  const Surface half = run.Draw(IrisCaption, 0, 0, laid, 16);
  const int cx = 100 + 150;
  EXPECT_TRUE(IsRed(half, cx - 76, row));
  EXPECT_TRUE(IsRed(half, cx + 75, row));
  EXPECT_FALSE(IsRed(half, cx - 77, row));
  EXPECT_FALSE(IsRed(half, cx + 76, row));
}

TEST(CaptionEffects, ScrambledFlyInStartsWithTheGlyphOfDelayZero) {
  Stage run;
  run.stageWidth = 400;  // the entering edge inside the surface, so start points can be seen
  Laid laid = LayOut(Layout(0, 300, "Arial", -20), std::string(40, 'H'));
  const Box box = RedBox(run.Draw(FlyInCaption, 4, 1, laid, 0));
  ASSERT_FALSE(box.Empty());
  const int start = 400 + laid.glyphs[20].x;
  EXPECT_GE(box.left, start);
  EXPECT_LT(box.right, start + laid.glyphs[20].cx);
}

TEST(CaptionEffects, LineByLineFlyInDelaysEachLineByOne) {
  Stage run;
  run.stageWidth = 400;
  Laid laid = LayOut(Layout(0, 100, "Arial", -20), "HH\r\nHH\r\nHH");
  ASSERT_EQ(laid.glyphs[laid.count - 1].line, 2);
  const int lineHeight = laid.glyphs[2].y - laid.glyphs[0].y;
  // Step 0: the span is 0, only line 0 has set off (from its start point).
  Box first = RedBox(run.Draw(FlyInCaption, 4, 2, laid, 0));
  EXPECT_GE(first.left, 400);
  EXPECT_LT(first.bottom, 100 + laid.glyphs[0].y + lineHeight / 2);
  // Step 1: the span is 102 / 32 = 3, every line under way.
  Box second = RedBox(run.Draw(FlyInCaption, 4, 2, laid, 1));
  EXPECT_GT(second.bottom, 100 + laid.glyphs[4].y - lineHeight / 2);
}

TEST(CaptionEffects, VortexRadiusReachesTheFarthestStageCorner) {
  Stage run;
  // A block centred on the stage centre: the farthest corner is 500 away, so halfway the radius
  // is 250 and half of three turns puts a glyph 100 right of the centre 250 left of it.
  Laid laid{Layout(300, 250, "Arial", -20)};
  laid.glyphs[0] = Glyph{'H', 0, 200, 50, 0, 0};
  laid.count = 1;
  caption_layout::SetInt32(laid.layout, caption_layout::kBlockWidth, 200);
  caption_layout::SetInt32(laid.layout, caption_layout::kBlockHeight, 100);
  const Box box = RedBox(run.Draw(VortexCaption, 0, 0, laid, 16));
  ASSERT_FALSE(box.Empty());
  EXPECT_GE(box.left, 150);
  EXPECT_LE(box.left, 155);
  // Outside the radius a glyph is at its place.
  const Box late = RedBox(run.Draw(VortexCaption, 0, 0, laid, 30));
  EXPECT_GE(late.left, 500);
}

TEST(CaptionEffects, ShadowIsDrawnFirstAndClippedLikeTheGlyph) {
  CaptionLayoutBlock layout = Layout(0, 0, "Arial", -40);
  caption_layout::SetFontByte(layout, caption_layout::kFontQuality,
                              platform::kNonAntialiasedQuality);
  auto font = FontOf(layout);
  Surface plain(100, 60), shadowed(100, 60);
  std::memset(plain.Bits(), 128, plain.SizeBytes());
  std::memset(shadowed.Bits(), 128, shadowed.SizeBytes());
  platform::DeviceContext plainDc(&plain), shadowDc(&shadowed);
  plainDc.SelectFont(font.get());
  shadowDc.SelectFont(font.get());
  DrawGlyph(plainDc, 20, 45, 'H', 0x0000FF, 0);
  DrawGlyph(shadowDc, 20, 45, 'H', 0x0000FF, 1);
  int black = 0;
  for (int y = 0; y < 60; ++y)
    for (int x = 0; x < 100; ++x) {
      if (IsRed(plain, x, y)) {
        EXPECT_TRUE(IsRed(shadowed, x, y)) << x << "," << y;
      }
      black += At(shadowed, x, y)[0] == 0 && At(shadowed, x, y)[2] == 0;
    }
  EXPECT_GT(black, 0);
  // Through a clip ending at the glyph's bottom row, the shadow below it is cut off too.
  const Box glyph = RedBox(plain);
  Surface clipped(100, 60);
  std::memset(clipped.Bits(), 128, clipped.SizeBytes());
  platform::DeviceContext clipDc(&clipped);
  clipDc.SelectFont(font.get());
  const platform::ClipRegion region = platform::ClipRegion::Rectangle(0, 0, 100, glyph.bottom + 1);
  clipDc.SelectClipRegion(&region);
  DrawGlyph(clipDc, 20, 45, 'H', 0x0000FF, 1);
  for (int y = glyph.bottom + 1; y < 60; ++y)
    for (int x = 0; x < 100; ++x) EXPECT_EQ(At(clipped, x, y)[0], 128);
}

TEST(CaptionEffects, FarOffPlacesAndSizesNeverLeaveTheSurface) {
  Stage run;
  for (int32_t where : {INT32_MIN, -100000, 790, INT32_MAX}) {
    Laid laid = LayOut(Layout(where, where, "Arial", -200, 1, INT32_MIN), "Far\r\noff");
    caption_layout::SetInt32(laid.layout, caption_layout::kShadow, 1);
    for (int position = 0; position < kRandomCaptionEffect; ++position)
      for (int step : {0, 7, 16, 32, 1000, -5}) run.Draw(position, laid, step);
    // A step count of 0 would divide by zero.
    for (int position = 0; position < kRandomCaptionEffect; ++position) run.Draw(position, laid, 3);
    run.Draw(IrisCaption, 0, 0, laid, 3, 0);
    run.Draw(VortexCaption, 0, 0, laid, 3, 0);
    run.Draw(FlyInCaption, 4, 1, laid, 3, 0);
  }
}

}  // namespace
