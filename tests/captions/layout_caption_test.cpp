// Caption layout against the metrics of the real font.
#include <gtest/gtest.h>

#include "tests/captions/caption_fixture.h"

namespace {

using namespace caption_test;

TEST(LayoutCaption, TwoLinesUnderTheThreeAlignments) {
  const CaptionLayoutBlock base = Layout(0, 0, "Arial", -32);
  auto font = FontOf(base);
  const platform::TextMetrics m = font->Metrics();
  const int a = font->CharacterExtent('A').cx, b = font->CharacterExtent('B').cx;
  const int c = font->CharacterExtent('C').cx;
  ASSERT_GT(a + b, c);
  const struct {
    int align;
    int cOffset;
  } cases[] = {{0, 0}, {1, (a + b - c) / 2}, {2, a + b - c}, {7, (a + b - c) / 2}};
  for (const auto& test : cases) {
    Laid laid = LayOut(Layout(0, 0, "Arial", -32, test.align), "AB\r\nC");
    ASSERT_EQ(laid.count, 3);
    EXPECT_EQ(laid.glyphs[0].code, 'A');
    EXPECT_EQ(laid.glyphs[0].line, 0);
    EXPECT_EQ(laid.glyphs[0].x, 0);
    EXPECT_EQ(laid.glyphs[1].x, a);
    EXPECT_EQ(laid.glyphs[1].y, m.tmAscent);
    EXPECT_EQ(laid.glyphs[2].line, 1);
    EXPECT_EQ(laid.glyphs[2].y, m.tmAscent + m.tmHeight);
    EXPECT_EQ(laid.glyphs[2].x, test.cOffset) << "align " << test.align;
    EXPECT_EQ(laid.glyphs[2].cx, c);
    EXPECT_EQ(laid.glyphs[2].cy, m.tmHeight);
    EXPECT_EQ(laid.Width(), a + b);
    EXPECT_EQ(laid.Height(), m.tmAscent + m.tmHeight + m.tmDescent);
  }
}

TEST(LayoutCaption, EmptyLinesAddSpaceButNoLineNumber) {
  auto font = FontOf(Layout(0, 0, "Arial", -24));
  Laid laid = LayOut(Layout(0, 0, "Arial", -24), "\r\n\r\nX");
  ASSERT_EQ(laid.count, 1);
  EXPECT_EQ(laid.glyphs[0].line, 0);
  EXPECT_EQ(laid.glyphs[0].y, font->Metrics().tmAscent + 2 * font->Metrics().tmHeight);
  // Only line breaks: no glyphs, a block of no width.
  Laid breaks = LayOut(Layout(0, 0, "Arial", -24), "\r\n\r\n");
  EXPECT_EQ(breaks.count, 0);
  EXPECT_EQ(breaks.Width(), 0);
  // A lone CR or LF is a character like any other.
  EXPECT_EQ(LayOut(Layout(0, 0, "Arial", -24), "A\rB\nC").count, 5);
}

TEST(LayoutCaption, LineSpacingTruncates) {
  // A cell of 21 pixels: 150 percent advances the baseline by 31, not 31.5.
  Laid laid = LayOut(Layout(0, 0, "Arial", 21, 0, 150), "A\r\nB\r\nC");
  auto font = FontOf(laid.layout);
  ASSERT_EQ(font->Metrics().tmHeight, 21);
  EXPECT_EQ(laid.glyphs[1].y - laid.glyphs[0].y, 31);
  EXPECT_EQ(laid.glyphs[2].y - laid.glyphs[1].y, 31);
  // A negative spacing stacks lines upwards; far-off values wrap instead of faulting.
  Laid up = LayOut(Layout(0, 0, "Arial", 21, 0, -100), "A\r\nB");
  EXPECT_EQ(up.glyphs[1].y - up.glyphs[0].y, -21);
  Laid far = LayOut(Layout(0, 0, "Arial", 21, 0, INT32_MAX), "A\r\nB\r\nC");
  EXPECT_EQ(far.count, 3);
}

TEST(LayoutCaption, DoubleByteCharactersAreOneGlyph) {
  const CaptionLayoutBlock japanese = Layout(0, 0, "DejaVu Sans", -30, 0, 100, 128);
  Laid laid = LayOut(japanese,
                     "A\x83\x9F"
                     "B");
  ASSERT_EQ(laid.count, 3);
  EXPECT_EQ(laid.glyphs[1].code, 0x839F);
  EXPECT_EQ(laid.glyphs[1].cx, FontOf(japanese)->CharacterExtent(0x839F).cx);
  EXPECT_EQ(laid.glyphs[2].x, laid.glyphs[1].x + laid.glyphs[1].cx);
  // A lead byte as the last byte stands alone.
  Laid last = LayOut(japanese, "A\x83");
  ASSERT_EQ(last.count, 2);
  EXPECT_EQ(last.glyphs[1].code, 0x83);
  // In ANSI the same bytes are two characters.
  EXPECT_EQ(LayOut(Layout(0, 0, "DejaVu Sans", -30),
                   "A\x83\x9F"
                   "B")
                .count,
            4);
}

TEST(LayoutCaption, ReadsAtMost256BytesOfText) {
  Laid laid = LayOut(Layout(0, 0, "Arial", -10), std::string(300, 'x'));
  EXPECT_EQ(laid.count, 256);
  Laid lines = LayOut(Layout(0, 0, "Arial", -10), std::string(40, 'y') + std::string(200, '\n'));
  EXPECT_EQ(lines.count, 240);
}

}  // namespace
