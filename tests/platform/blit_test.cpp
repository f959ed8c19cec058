// Blits between device contexts: orientation (device rows from the top, surfaces bottom-up),
// clipping on both sides, and the nearest-pixel mapping of stretched bitmaps.
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "platform/blit.h"
#include "platform/dib_section.h"
#include "platform/surface.h"

namespace {

using platform::DeviceContext;
using platform::RasterOp;
using platform::Surface;

struct Px {
  uint8_t b, g, r;
  bool operator==(const Px&) const = default;
};

// Pixel at device coordinates (x from the left, y from the top).
Px At(const Surface& s, int x, int y) {
  const uint8_t* p = s.Row(s.Height() - 1 - y) + x * 3;
  return Px{p[0], p[1], p[2]};
}
void Put(Surface& s, int x, int y, Px px) {
  uint8_t* p = s.Row(s.Height() - 1 - y) + x * 3;
  p[0] = px.b;
  p[1] = px.g;
  p[2] = px.r;
}
// Every pixel distinct: its device coordinates in blue and green.
void PaintCoordinates(Surface& s) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) Put(s, x, y, Px{uint8_t(x), uint8_t(y), 7});
}
void Fill(Surface& s, Px px) {
  for (int y = 0; y < s.Height(); ++y)
    for (int x = 0; x < s.Width(); ++x) Put(s, x, y, px);
}

constexpr Px kGrey{9, 9, 9};

TEST(BitBlt, CopiesTheBlockThatLiesOnBothSurfacesAndNothingElse) {
  Surface source(6, 5), target(8, 7);
  PaintCoordinates(source);
  Fill(target, kGrey);
  DeviceContext from(&source), to(&target);
  // Block starts left of and above the target, and runs past the source's right edge.
  ASSERT_EQ(platform::BitBlt(to, -1, -2, 10, 10, from, 2, 1, RasterOp::kSrcCopy), 1);
  for (int y = 0; y < 7; ++y)
    for (int x = 0; x < 8; ++x) {
      int sx = x + 3, sy = y + 3;  // target (x, y) takes source (x - (-1) + 2, y - (-2) + 1)
      Px want = (sx < 6 && sy < 5) ? Px{uint8_t(sx), uint8_t(sy), 7} : kGrey;
      EXPECT_EQ(At(target, x, y), want) << x << "," << y;
    }
}

TEST(BitBlt, OverlappingCopyOnOneSurfaceKeepsTheSourceIntact) {
  Surface s(10, 3);
  PaintCoordinates(s);
  DeviceContext dc(&s);
  platform::BitBlt(dc, 2, 0, 8, 3, dc, 0, 0, RasterOp::kSrcCopy);
  for (int x = 2; x < 10; ++x) EXPECT_EQ(At(s, x, 1), (Px{uint8_t(x - 2), 1, 7}));
}

TEST(BitBlt, RefusesWithoutSurfaceAndIgnoresEmptyBlocks) {
  Surface s(4, 4);
  DeviceContext none, dc(&s);
  EXPECT_EQ(platform::BitBlt(none, 0, 0, 4, 4, dc, 0, 0, RasterOp::kSrcCopy), 0);
  EXPECT_EQ(platform::BitBlt(dc, 0, 0, 4, 4, none, 0, 0, RasterOp::kSrcCopy), 0);
  EXPECT_EQ(platform::BitBlt(dc, 0, 0, -4, 4, dc, 0, 0, RasterOp::kSrcCopy), 1);
}

TEST(PatBlt, BlacknessFillsTheClippedBlock) {
  Surface s(5, 4);
  Fill(s, kGrey);
  DeviceContext dc(&s);
  ASSERT_EQ(platform::PatBlt(dc, 3, -1, 10, 2, RasterOp::kBlackness), 1);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 5; ++x)
      EXPECT_EQ(At(s, x, y), ((x >= 3 && y < 1) ? Px{0, 0, 0} : kGrey)) << x << "," << y;
  EXPECT_EQ(platform::PatBlt(dc, 0, 0, 1, 1, RasterOp::kSrcCopy), 0);
}

// A packed 24-bit bitmap of w x |h| whose pixel at image column c, image row r (from the top as
// seen) is {c, r, 200}.
struct Dib {
  platform::BitmapInfo info;
  std::vector<uint8_t> bits;
};
Dib MakeDib24(int w, int h) {
  Dib d;
  d.info.bmiHeader.biWidth = w;
  d.info.bmiHeader.biHeight = h;
  int rows = h < 0 ? -h : h;
  std::size_t stride = platform::DibRowBytes(w, 24);
  d.bits.assign(stride * rows, 0);
  for (int r = 0; r < rows; ++r) {
    int stored = h > 0 ? rows - 1 - r : r;
    for (int c = 0; c < w; ++c) {
      uint8_t* p = d.bits.data() + stored * stride + c * 3;
      p[0] = uint8_t(c);
      p[1] = uint8_t(r);
      p[2] = 200;
    }
  }
  return d;
}

int Stretch(DeviceContext& dc, const Dib& d, int dx, int dy, int dw, int dh, int sx, int sy, int sw,
            int sh) {
  return platform::StretchDIBits(dc, dx, dy, dw, dh, sx, sy, sw, sh, d.bits.data(), d.bits.size(),
                                 d.info);
}

TEST(StretchDIBits, OneToOneDrawsBottomUpAndTopDownBitmapsUpright) {
  for (int sign : {1, -1}) {
    Dib d = MakeDib24(5, 3 * sign);  // 5 * 3 bytes: rows padded to 16
    Surface s(5, 3);
    DeviceContext dc(&s);
    ASSERT_EQ(Stretch(dc, d, 0, 0, 5, 3, 0, 0, 5, 3), 1);
    for (int y = 0; y < 3; ++y)
      for (int x = 0; x < 5; ++x) EXPECT_EQ(At(s, x, y), (Px{uint8_t(x), uint8_t(y), 200}));
  }
}

TEST(StretchDIBits, SourceRectangleOfABottomUpBitmapCountsRowsFromTheBottom) {
  Dib d = MakeDib24(4, 6);
  Surface s(2, 2);
  DeviceContext dc(&s);
  // Rows 1 and 2 from the bottom are image rows 4 and 3 from the top.
  Stretch(dc, d, 0, 0, 2, 2, 1, 1, 2, 2);
  EXPECT_EQ(At(s, 0, 0), (Px{1, 3, 200}));
  EXPECT_EQ(At(s, 1, 1), (Px{2, 4, 200}));
}

TEST(StretchDIBits, NearestPixelMappingForEnlargingAndShrinking) {
  struct Case {
    int srcW, srcH, destW, destH;
  };
  for (Case c : {Case{3, 2, 7, 5}, Case{8, 6, 3, 4}, Case{5, 5, 5, 11}}) {
    Dib d = MakeDib24(c.srcW, c.srcH);
    Surface s(c.destW, c.destH);
    DeviceContext dc(&s);
    Stretch(dc, d, 0, 0, c.destW, c.destH, 0, 0, c.srcW, c.srcH);
    for (int y = 0; y < c.destH; ++y)
      for (int x = 0; x < c.destW; ++x)
        EXPECT_EQ(At(s, x, y),
                  (Px{uint8_t(x * c.srcW / c.destW), uint8_t(y * c.srcH / c.destH), 200}))
            << x << "," << y;
  }
}

TEST(StretchDIBits, NegativeOriginClipsWithoutShiftingTheMapping) {
  // A 10-wide picture centred on a 6-wide stage loses 2 columns on each side.
  Dib d = MakeDib24(10, 4);
  Surface s(6, 4);
  Fill(s, kGrey);
  DeviceContext dc(&s);
  Stretch(dc, d, -2, 0, 10, 4, 0, 0, 10, 4);
  for (int x = 0; x < 6; ++x) EXPECT_EQ(At(s, x, 1), (Px{uint8_t(x + 2), 1, 200}));
  // Twice enlarged and shifted up by 3 rows: device row 0 shows enlarged row 3, source row 1.
  Stretch(dc, d, 0, -3, 20, 8, 0, 0, 10, 4);
  EXPECT_EQ(At(s, 0, 0), (Px{0, 1, 200}));
  EXPECT_EQ(At(s, 5, 3), (Px{2, 3, 200}));
}

TEST(StretchDIBits, NegativeWidthMirrors) {
  Dib d = MakeDib24(4, 1);
  Surface s(4, 1);
  DeviceContext dc(&s);
  Stretch(dc, d, 3, 0, -4, 1, 0, 0, 4, 1);
  for (int x = 0; x < 4; ++x) EXPECT_EQ(At(s, x, 0), (Px{uint8_t(3 - x), 0, 200}));
}

TEST(StretchDIBits, EightBitPixelsGoThroughTheColourTable) {
  platform::BitmapInfo info;
  info.bmiHeader.biWidth = 3;
  info.bmiHeader.biHeight = 1;
  info.bmiHeader.biBitCount = 8;
  const uint8_t table[] = {10, 20, 30, 0, 40, 50, 60, 0};
  info.bmiColors = table;
  info.colorCount = 2;
  const uint8_t bits[4] = {1, 0, 5, 0};  // index 5 lies past the table
  Surface s(3, 1);
  Fill(s, kGrey);
  DeviceContext dc(&s);
  ASSERT_EQ(platform::StretchDIBits(dc, 0, 0, 3, 1, 0, 0, 3, 1, bits, sizeof bits, info), 1);
  EXPECT_EQ(At(s, 0, 0), (Px{40, 50, 60}));
  EXPECT_EQ(At(s, 1, 0), (Px{10, 20, 30}));
  EXPECT_EQ(At(s, 2, 0), (Px{0, 0, 0}));
}

TEST(StretchDIBits, RefusesWhatItCannotReadAndLeavesTheSurfaceAlone) {
  Dib good = MakeDib24(4, 4);
  Surface s(4, 4);
  Fill(s, kGrey);
  DeviceContext dc(&s);
  // Pixels shorter than the header promises.
  EXPECT_EQ(platform::StretchDIBits(dc, 0, 0, 4, 4, 0, 0, 4, 4, good.bits.data(),
                                    good.bits.size() - 1, good.info),
            0);
  Dib compressed = good;
  compressed.info.bmiHeader.biCompression = 1;
  EXPECT_EQ(Stretch(dc, compressed, 0, 0, 4, 4, 0, 0, 4, 4), 0);
  Dib sixteen = good;
  sixteen.info.bmiHeader.biBitCount = 16;
  EXPECT_EQ(Stretch(dc, sixteen, 0, 0, 4, 4, 0, 0, 4, 4), 0);
  EXPECT_EQ(Stretch(dc, good, 0, 0, 0, 4, 0, 0, 4, 4), 0);
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x) EXPECT_EQ(At(s, x, y), kGrey);
  // A source rectangle partly outside the bitmap draws only what lies inside.
  EXPECT_EQ(Stretch(dc, good, 0, 0, 4, 4, 2, 0, 4, 4), 1);
  EXPECT_EQ(At(s, 1, 0), (Px{3, 0, 200}));
  EXPECT_EQ(At(s, 2, 0), kGrey);
}

TEST(DibSection, OnlyUncompressed24BitBitmapsOfPositiveSize) {
  platform::BitmapInfoHeader h;
  h.biWidth = 8;
  h.biHeight = 2;
  auto section = platform::CreateDibSection(h);
  ASSERT_NE(section, nullptr);
  EXPECT_EQ(section->Stride(), 24);
  h.biBitCount = 32;
  EXPECT_EQ(platform::CreateDibSection(h), nullptr);
  h.biBitCount = 24;
  h.biHeight = -2;
  EXPECT_EQ(platform::CreateDibSection(h), nullptr);
  EXPECT_EQ(platform::CreateCompatibleBitmap(1 << 20, 1 << 20), nullptr);
}

}  // namespace
