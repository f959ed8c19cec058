// The text layer on the machine's real fonts: sizes, styles, code pages, and drawing that never
// leaves its surface.
#include <gtest/gtest.h>

#include <climits>
#include <string>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/text_out.h"
#include "tests/platform/font_fixture.h"

namespace {

using namespace font_test;
using platform::ClipRegion;
using platform::Font;
using platform::LogFont;
using platform::Surface;

TEST(Font, AnyFaceGivesAFont) {
  // The last two names, one unknown and one empty, must still end in a usable font rather than
  // null.
  for (const char* face : {"MS Sans Serif", "MS Gothic", "SimSun", "No Such Face 7Q", ""}) {
    auto font = Font::Create(Description(face, -20));
    ASSERT_NE(font, nullptr) << face;
    EXPECT_FALSE(font->FileName().empty()) << face;
    EXPECT_GT(font->Metrics().tmHeight, 0) << face;
  }
}

TEST(Font, NegativeHeightIsTheCharacterHeightZeroADefault) {
  // Arial's cell is about 1.15 of its character height.
  auto character = Font::Create(Description("Arial", -32));
  // 32 times 1.15 is 36.8, so rounding either way gives a cell of 36 or 37.
  EXPECT_GE(character->Metrics().tmHeight, 36);
  EXPECT_LE(character->Metrics().tmHeight, 37);
  EXPECT_GT(Font::Create(Description("Arial", 0))->Metrics().tmHeight, 8);
  // Sizes from a damaged film are bounded rather than honoured.
  for (int32_t height : {INT32_MIN, INT32_MAX, -1000000}) {
    // INT32_MIN has no positive counterpart in int32_t, so a height cannot simply be negated
    // before it is bounded.
    auto huge = Font::Create(Description("Arial", height));
    ASSERT_NE(huge, nullptr);
    EXPECT_LE(huge->Metrics().tmHeight, 1200);
  }
}

TEST(Font, NonAntialiasedQualityDrawsOnlyFullCoverage) {
  for (uint8_t quality : {uint8_t(0), platform::kNonAntialiasedQuality}) {
    LogFont description = Description("Arial", -30);
    description.quality = quality;
    auto font = Font::Create(description);
    Surface surface(60, 40);
    font->DrawCharacter(surface, 5, 30, 'S', 0xFFFFFF, ClipRegion());
    // White text on a black surface leaves each byte equal to its coverage: 0 or 255 is none or
    // full, anything between is a smoothed edge. Quality 0 has to show such edges, so the test
    // also fails if smoothing is lost altogether.
    bool partial = false;
    for (std::size_t i = 0; i < surface.SizeBytes(); ++i)
      partial |= surface.Bits()[i] != 0 && surface.Bits()[i] != 255;
    EXPECT_EQ(partial, quality != platform::kNonAntialiasedQuality);
  }
}

TEST(Font, WeightItalicUnderlineAndStrikeOutChangeWhatIsDrawn) {
  // Each call draws on a fresh surface at the same place, so two results differ only through the
  // description or the code.
  auto draw = [](const LogFont& description, uint8_t code) {
    auto font = Font::Create(description);
    Surface surface(80, 60);
    font->DrawCharacter(surface, 10, 40, code, 0xFFFFFF, ClipRegion());
    return surface;
  };
  LogFont regular = Description("Arial", -36);
  LogFont bold = regular, italic = regular, underline = regular, strike = regular;
  bold.weight = 700;
  italic.italic = 1;
  underline.underline = 1;
  strike.strikeOut = 1;
  // The letter l is little more than one upright stem: bold thickens it and so paints more pixels,
  // while italic only has to change the picture.
  EXPECT_GT(CountNonBlack(draw(bold, 'l')), CountNonBlack(draw(regular, 'l')));
  EXPECT_FALSE(Identical(draw(italic, 'l'), draw(regular, 'l')));
  // A space draws nothing of its own: only the lines.
  EXPECT_EQ(CountNonBlack(draw(regular, ' ')), 0);
  Surface underlined = draw(underline, ' '), struck = draw(strike, ' ');
  EXPECT_GT(CountNonBlack(underlined), 0);
  EXPECT_GT(CountNonBlack(struck), 0);
  // Underline below the baseline (row 40), strike-out above it.
  auto rowsPainted = [](const Surface& s, int fromTop, int toTop) {
    // Counts painted rows in column 10, where the space begins, so a line drawn under or through
    // it is met. Rows are stored bottom-up: on this surface of height 60, row 40 from the top is
    // Row(60 - 1 - 40), which is Row(19).
    int n = 0;
    for (int y = fromTop; y < toTop; ++y) n += s.Row(s.Height() - 1 - y)[10 * 3] != 0;
    return n;
  };
  EXPECT_GT(rowsPainted(underlined, 40, 60), 0);
  EXPECT_EQ(rowsPainted(underlined, 0, 40), 0);
  EXPECT_GT(rowsPainted(struck, 0, 40), 0);
  EXPECT_EQ(rowsPainted(struck, 40, 60), 0);
}

TEST(Font, CharacterSetChoosesTheCodePageOfTheBytes) {
  // Shift-JIS 0x83 0x9F is Greek capital alpha; in code page 1253 it is one byte, 0xC1.
  auto japanese = Font::Create(Description("DejaVu Sans", -30, platform::kShiftJisCharSet));
  auto greek = Font::Create(Description("DejaVu Sans", -30, platform::kGreekCharSet));
  // The same byte 0x83 opens a two-byte character in Shift-JIS but stands alone in code page 1253,
  // so the split depends on the font's character set.
  EXPECT_TRUE(japanese->IsLeadByte(0x83));
  EXPECT_FALSE(japanese->IsLeadByte('A'));
  EXPECT_FALSE(greek->IsLeadByte(0x83));
  Surface fromJapanese(60, 40);
  japanese->DrawCharacter(fromJapanese, 5, 30, 0x839F, 0xFFFFFF, ClipRegion());
  EXPECT_GT(CountNonBlack(fromJapanese), 0);
  EXPECT_EQ(japanese->CharacterExtent(0x839F).cy, japanese->Metrics().tmHeight);
  // Every lead byte of the Asian code pages, and an unknown character set read as ANSI.
  for (uint8_t charSet :
       {platform::kGb2312CharSet, platform::kHangulCharSet, platform::kBig5CharSet})
    EXPECT_TRUE(Font::Create(Description("Arial", -20, charSet))->IsLeadByte(0xB0)) << int(charSet);
  auto unknown = Font::Create(Description("Arial", -20, 99));
  EXPECT_FALSE(unknown->IsLeadByte(0x83));
}

TEST(Font, DrawingStaysInsideTheSurfaceAndTheClip) {
  auto font = Font::Create(Description("Arial", -60));
  Surface surface(40, 30);
  // The positions run from far outside to partly overlapping, and the two extremes would overflow
  // if a glyph offset were added in 32 bits. Nothing is compared here: the calls only have to
  // return without touching memory outside the surface.
  for (int32_t x : {INT32_MIN, -70, -20, 0, 25, 39, 40, INT32_MAX})
    for (int32_t y : {INT32_MIN, -30, 0, 20, 29, 80, INT32_MAX})
      font->DrawCharacter(surface, x, y, 'W', 0x00FF00, ClipRegion());
  // A circle: nothing outside its box, something inside.
  Surface clipped(100, 100);
  // Centre (50, 50), radius 20. The right and bottom edges are exclusive, as the inBox test below
  // takes them.
  const ClipRegion circle = ClipRegion::Ellipse(30, 30, 70, 70);
  // The large letters overlap across the whole surface, so ink would show outside the circle if
  // the clip were ignored.
  for (int x = -20; x < 100; x += 10)
    for (int y = 0; y < 140; y += 20) font->DrawCharacter(clipped, x, y, 'M', 0xFFFFFF, circle);
  for (int y = 0; y < 100; ++y)
    for (int x = 0; x < 100; ++x) {
      const bool inBox = x >= 30 && x < 70 && y >= 30 && y < 70;
      if (!inBox) {
        EXPECT_EQ(clipped.Row(99 - y)[x * 3], 0) << x << "," << y;
      }
    }
  EXPECT_NE(clipped.Row(99 - 50)[50 * 3], 0);
  // From the centre, (31, 31) is 19 away on both axes, about 26.9 in all, which is beyond the
  // radius of 20 though still in the box.
  EXPECT_EQ(clipped.Row(99 - 31)[31 * 3], 0);  // a corner of the box, outside the circle
}

TEST(TextOut, DrawsTheCharactersOfAStringOneAfterAnother) {
  auto font = Font::Create(Description("Arial", -20, platform::kShiftJisCharSet));
  Surface surface(200, 40), separate(200, 40);
  platform::DeviceContext dc(&surface);
  dc.SelectFont(font.get());
  dc.SetTextColor(0xFFFFFF);
  // The literal is split because B is a hex digit and would otherwise be read as part of the \x9F
  // escape. The count is in bytes: 4 bytes make 3 characters, with 0x83 0x9F taken as one.
  EXPECT_EQ(platform::TextOut(dc, 10, 30,
                              "A\x83\x9F"
                              "B",
                              4),
            1);
  // Repeats the string by hand, moving x by each character's extent. Equal surfaces show that
  // TextOut pairs the lead byte with its trail byte and advances by the same widths.
  int x = 10;
  for (uint16_t code : {uint16_t('A'), uint16_t(0x839F), uint16_t('B')}) {
    font->DrawCharacter(separate, x, 30, code, 0xFFFFFF, ClipRegion());
    x += font->CharacterExtent(code).cx;
  }
  EXPECT_TRUE(Identical(surface, separate));
  // Without a selected font there is nothing to draw with, and the call reports 0.
  platform::DeviceContext noFont(&surface);
  EXPECT_EQ(platform::TextOut(noFont, 0, 0, "A", 1), 0);
}

}  // namespace
