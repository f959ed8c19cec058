// How the fonts on fontconfig choose their faces: the metric-compatible twins of the common
// Windows faces, cells of the exact height asked for, and faces kept whatever the character set,
// with the characters a face lacks drawn from a face that has them.
#include <gtest/gtest.h>

#include "platform/font.h"
#include "tests/platform/font_fixture.h"

namespace {

using namespace font_test;
using platform::ClipRegion;
using platform::Font;
using platform::Surface;

TEST(Font, CommonWindowsFacesFindTheirMetricTwins) {
  const struct {
    const char* face;
    const char* family;
  } cases[] = {{"Arial", "Liberation Sans"},
               {"Times New Roman", "Liberation Serif"},
               {"Courier New", "Liberation Mono"}};
  for (const auto& c : cases) {
    auto font = Font::Create(Description(c.face, -32));
    ASSERT_NE(font, nullptr) << c.face;
    EXPECT_EQ(font->FamilyName(), c.family) << c.face;
  }
}

TEST(Font, PositiveHeightIsTheCell) {
  for (int cell : {13, 21, 40}) {
    auto font = Font::Create(Description("Arial", cell));
    EXPECT_EQ(font->Metrics().tmHeight, cell);
    EXPECT_EQ(font->Metrics().tmAscent + font->Metrics().tmDescent, cell);
  }
}

TEST(Font, TheFaceIsKeptWhateverTheCharacterSet) {
  // Shift-JIS 0x83 0x9F is Greek capital alpha, the same character as byte 0xC1 of code page 1253.
  auto japanese = Font::Create(Description("DejaVu Sans", -30, platform::kShiftJisCharSet));
  auto greek = Font::Create(Description("DejaVu Sans", -30, platform::kGreekCharSet));
  Surface fromJapanese(60, 40), fromGreek(60, 40);
  japanese->DrawCharacter(fromJapanese, 5, 30, 0x839F, 0xFFFFFF, ClipRegion());
  greek->DrawCharacter(fromGreek, 5, 30, 0xC1, 0xFFFFFF, ClipRegion());
  EXPECT_GT(CountNonBlack(fromJapanese), 0);
  EXPECT_TRUE(Identical(fromJapanese, fromGreek));
  EXPECT_EQ(japanese->CharacterExtent(0x839F).cx, greek->CharacterExtent(0xC1).cx);
}

TEST(Font, ACharacterTheFaceLacksIsDrawnFromAFaceThatHasIt) {
  // Shift-JIS 0x81 0x9A is the black star, which the Arial twin lacks; the installed faces that
  // have it are DejaVu Sans and, for Japanese text, WenQuanYi Zen Hei.
  auto arial = Font::Create(Description("Arial", -30, platform::kShiftJisCharSet));
  ASSERT_EQ(arial->FamilyName(), "Liberation Sans");
  Surface linked(60, 40);
  arial->DrawCharacter(linked, 5, 30, 0x819A, 0xFFFFFF, ClipRegion());
  EXPECT_GT(CountNonBlack(linked), 0);
  bool drawnByAFaceThatHasIt = false;
  for (const char* face : {"DejaVu Sans", "WenQuanYi Zen Hei"}) {
    auto other = Font::Create(Description(face, -30, platform::kShiftJisCharSet));
    Surface direct(60, 40);
    other->DrawCharacter(direct, 5, 30, 0x819A, 0xFFFFFF, ClipRegion());
    if (Identical(linked, direct) &&
        arial->CharacterExtent(0x819A).cx == other->CharacterExtent(0x819A).cx)
      drawnByAFaceThatHasIt = true;
  }
  EXPECT_TRUE(drawnByAFaceThatHasIt);
}

}  // namespace
