// The sliding and sweeping transitions: push, cover, wipe, stretch, blinds, doors, clock,
// pinwheel, cut and cross-fade, checked against per-pixel statements of their formulas, worked
// values and pixels computed by hand.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "platform/cpu_features.h"
#include "tests/transitions/simd_levels.h"
#include "tests/transitions/transition_harness.h"
#include "transitions/routines/sliding/blend_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// What one frame pixel should be, as a function of (column, row).
using ExpectedPixel = std::function<Bgr(int column, int row)>;

// Compares the whole frame with the expectation and names the first pixel that differs.
::testing::AssertionResult FrameMatches(const TransitionHarness& harness,
                                        const ExpectedPixel& expected) {
  for (int r = 0; r < harness.Height(); ++r) {
    for (int c = 0; c < harness.Width(); ++c) {
      if (!(harness.FrameAt(c, r) == expected(c, r))) {
        const Bgr got = harness.FrameAt(c, r);
        const Bgr want = expected(c, r);
        return ::testing::AssertionFailure()
               << "pixel (" << c << ", " << r << ") is " << int(got.b) << "," << int(got.g) << ","
               << int(got.r) << " instead of " << int(want.b) << "," << int(want.g) << ","
               << int(want.r);
      }
    }
  }
  return ::testing::AssertionSuccess();
}

void FillFrame(TransitionHarness& harness, uint8_t value) {
  std::fill(harness.FramePixels().begin(), harness.FramePixels().end(), value);
}

double Progress(int i, int n) { return static_cast<double>(i) / n; }
int Cubic(double x, int size) { return static_cast<int>(x * (x * (x * size))); }

// ----------------------------------------------------------------------------------------------
// Push, cover, wipe, stretch and blinds against per-pixel statements of their formulas.

struct SlideCase {
  const char* name;
  EffectRoutine routine;
  uint16_t direction;
  int32_t parameter;
  // Expected pixel of frame i of N on the harness's pictures.
  std::function<Bgr(const TransitionHarness&, int i, int n, int c, int r)> pixel;
};

// Strip k of s moves down when it is strip 0 of direction 1, or an odd strip of direction 16.
bool StripMovesDown(uint16_t direction, int k) { return (k % 2 == 0) == (direction == 1); }
bool BandMovesLeft(uint16_t direction, int band) { return (band % 2 == 0) == (direction == 4); }
int BandOf(const TransitionHarness& t, int bands, int r) {
  const int height = t.Height() / bands;
  return height > 0 ? std::min(r / height, bands - 1) : bands - 1;
}

Bgr PushPixel(uint16_t d, int s, const TransitionHarness& t, int i, int n, int c, int r) {
  const int w = t.Width(), h = t.Height();
  const double x = Progress(i, n);
  if (d == 1 || d == 16) {
    const int j = static_cast<int>(x * h);
    if (StripMovesDown(d, c / (w / s)))
      return r < h - j ? t.OldAt(c, r + j) : t.NewAt(c, r - (h - j));
    return r < j ? t.NewAt(c, h - j + r) : t.OldAt(c, r - j);
  }
  const int g = static_cast<int>(x * w);
  if (BandMovesLeft(d, BandOf(t, s, r)))
    return c < w - g ? t.OldAt(c + g, r) : t.NewAt(c - (w - g), r);
  return c < g ? t.NewAt(w - g + c, r) : t.OldAt(c - g, r);
}

Bgr CoverPixel(uint16_t d, int s, const TransitionHarness& t, int i, int n, int c, int r) {
  const int w = t.Width(), h = t.Height();
  const double x = Progress(i, n);
  if (d == 1 || d == 16) {
    const int m = Cubic(x, h);
    if (StripMovesDown(d, c / (w / s))) return r < h - m ? t.OldAt(c, r) : t.NewAt(c, r - (h - m));
    return r < m ? t.NewAt(c, h - m + r) : t.OldAt(c, r);
  }
  const int l = Cubic(x, w);
  if (BandMovesLeft(d, BandOf(t, s, r))) return c < w - l ? t.OldAt(c, r) : t.NewAt(c - (w - l), r);
  return c < l ? t.NewAt(w - l + c, r) : t.OldAt(c, r);
}

Bgr WipePixel(uint16_t d, int s, const TransitionHarness& t, int i, int n, int c, int r) {
  const int w = t.Width(), h = t.Height();
  const double x = Progress(i, n);
  bool isNew;
  if (d == 1 || d == 16) {
    const int m = Cubic(x, h);
    isNew = StripMovesDown(d, c / (w / s)) ? r >= h - m : r < m;
  } else {
    const int l = Cubic(x, w);
    isNew = BandMovesLeft(d, BandOf(t, s, r)) ? c >= w - l : c < l;
  }
  return isNew ? t.NewAt(c, r) : t.OldAt(c, r);
}

Bgr StretchPixel(uint16_t d, const TransitionHarness& t, int i, int n, int c, int r) {
  const int w = t.Width(), h = t.Height();
  if (i == 0) return t.OldAt(c, r);
  const int e = (h * i) / n;
  const int f = (w * i) / n;
  switch (d) {
    case 1:
      return r < e ? t.NewAt(c, r) : t.NewAt(c, e);
    case 16:
      return r >= h - e ? t.NewAt(c, r) : t.NewAt(c, std::min(h - e, h - 1));
    case 4:
      return c < f ? t.NewAt(c, r) : t.NewAt(f, r);
    default:
      return c >= w - f ? t.NewAt(c, r) : t.NewAt(std::min(w - f, w - 1), r);
  }
}

Bgr BlindsPixel(uint16_t d, int parameter, const TransitionHarness& t, int i, int n, int c, int r) {
  const int w = t.Width(), h = t.Height();
  const int k = std::min(parameter, 80);
  const int p = (i * 100) / n;
  if (p == 0) return t.OldAt(c, r);
  if (p == 100) return t.NewAt(c, r);
  const float xs = static_cast<float>(i) / static_cast<float>(n);
  bool isNew = false;
  if (d == 1 || d == 16) {
    int slat = 0;
    while (slat + 1 < k && ((slat + 1) * h) / k <= r) ++slat;
    const int b = (slat * h) / k;
    if (d == 1) {
      isNew = r - b < static_cast<int>(static_cast<float>(h) * xs / static_cast<float>(k));
    } else {
      isNew =
          !(r - b < static_cast<int>((1.0f - xs) * static_cast<float>(h) / static_cast<float>(k)));
    }
  } else {
    int slat = 0;
    while (slat + 1 < k && ((slat + 1) * w) / k <= c) ++slat;
    const int left = (slat * w) / k;
    const int right = ((slat + 1) * w) / k;
    const int e = ((w * p) / 100) / k;
    isNew = d == 4 ? c - left < e : right - c <= e;
  }
  return isNew ? t.NewAt(c, r) : t.OldAt(c, r);
}

std::vector<SlideCase> SlideCases() {
  std::vector<SlideCase> cases;
  for (auto [direction, strips] : {std::pair<uint16_t, int>{1, 8},
                                   {64, 8},
                                   {16, 1},
                                   {1, 1},
                                   {4, 1},
                                   {64, 1},
                                   {16, 4},
                                   {4, 5}}) {
    const uint16_t d = direction;
    const int s = strips;
    cases.push_back({"push", PushTransition, d, s,
                     [d, s](const TransitionHarness& t, int i, int n, int c, int r) {
                       return PushPixel(d, s, t, i, n, c, r);
                     }});
    cases.push_back({"cover", CoverTransition, d, s,
                     [d, s](const TransitionHarness& t, int i, int n, int c, int r) {
                       return CoverPixel(d, s, t, i, n, c, r);
                     }});
    cases.push_back({"wipe", WipeTransition, d, s,
                     [d, s](const TransitionHarness& t, int i, int n, int c, int r) {
                       return WipePixel(d, s, t, i, n, c, r);
                     }});
  }
  for (uint16_t d : {1, 16, 4, 64}) {
    cases.push_back({"stretch", StretchTransition, d, 1,
                     [d](const TransitionHarness& t, int i, int n, int c, int r) {
                       return StretchPixel(d, t, i, n, c, r);
                     }});
    for (int k : {16, 7, 200}) {
      cases.push_back({"blinds", BlindsTransition, d, k,
                       [d, k](const TransitionHarness& t, int i, int n, int c, int r) {
                         return BlindsPixel(d, k, t, i, n, c, r);
                       }});
    }
  }
  return cases;
}

TEST(SlidingTransitions, EveryFrameFollowsTheFormulas) {
  for (const SlideCase& slide : SlideCases()) {
    for (auto [w, h] : {std::pair{40, 24}, std::pair{48, 29}}) {
      TransitionHarness harness(w, h);
      harness.PaintDistinct();
      for (int n : {1, 7, 13}) {
        for (int i = 0; i <= n; ++i) {
          harness.RunFrame(slide.routine, i, n, slide.direction, slide.parameter);
          ASSERT_TRUE(
              FrameMatches(harness, [&](int c, int r) { return slide.pixel(harness, i, n, c, r); }))
              << slide.name << " direction " << slide.direction << " parameter " << slide.parameter
              << " stage " << w << "x" << h << " frame " << i << " of " << n;
        }
      }
    }
  }
}

TEST(SlidingTransitions, FirstFrameIsOldAndLastFrameIsNew) {
  for (const SlideCase& slide : SlideCases()) {
    TransitionHarness harness(40, 24);
    harness.PaintDistinct();
    harness.RunFrame(slide.routine, 0, 10, slide.direction, slide.parameter);
    EXPECT_TRUE(harness.FrameIsOld()) << slide.name << " direction " << slide.direction;
    harness.RunFrame(slide.routine, 10, 10, slide.direction, slide.parameter);
    EXPECT_TRUE(harness.FrameIsNew()) << slide.name << " direction " << slide.direction;
  }
}

// Eight strips on an 800 pixel stage are 100 columns wide; at x = 0.5 each shows 300 rows of
// each picture. Cover and wipe have only trunc(0.125 * 600) = 75 rows of the new picture in.
TEST(SlidingTransitions, WorkedValuesOnTheFullStage) {
  TransitionHarness harness(800, 600);
  harness.PaintOld([](int, int) { return Bgr{1, 1, 1}; });
  harness.PaintNew([](int, int) { return Bgr{2, 2, 2}; });
  auto newRows = [&](int column) {
    int rows = 0;
    for (int r = 0; r < 600; ++r) rows += harness.FrameAt(column, r) == Bgr{2, 2, 2};
    return rows;
  };
  harness.RunFrame(PushTransition, 1, 2, 1, 8);
  for (int column : {0, 99, 100, 450, 799}) EXPECT_EQ(newRows(column), 300) << column;
  // Strip 0 moves down: the new picture sits at the top; strip 1 moves up.
  EXPECT_EQ(harness.FrameAt(50, 599), (Bgr{2, 2, 2}));
  EXPECT_EQ(harness.FrameAt(150, 0), (Bgr{2, 2, 2}));
  EXPECT_EQ(harness.FrameAt(150, 599), (Bgr{1, 1, 1}));

  harness.RunFrame(CoverTransition, 1, 2, 16, 1);
  EXPECT_EQ(newRows(400), 75);
  EXPECT_EQ(harness.FrameAt(400, 74), (Bgr{2, 2, 2}));
  EXPECT_EQ(harness.FrameAt(400, 75), (Bgr{1, 1, 1}));
  harness.RunFrame(WipeTransition, 1, 2, 1, 8);
  EXPECT_EQ(newRows(0), 75);
  EXPECT_EQ(newRows(100), 75);
}

// Hand-worked frames on a 4 x 4 stage whose pixels name their column and row.
TEST(SlidingTransitions, HandWorkedPixels) {
  TransitionHarness harness(4, 4);
  harness.PaintOld([](int c, int r) { return Bgr{uint8_t(c), uint8_t(r), 0}; });
  harness.PaintNew([](int c, int r) { return Bgr{uint8_t(c), uint8_t(r), 1}; });
  // Push from the top (direction 1, one strip) at x = 1/4: j = 1, frame row 3 is new row 0,
  // frame row 0 is old row 1.
  harness.RunFrame(PushTransition, 1, 4, 1, 1);
  EXPECT_EQ(harness.FrameAt(2, 3), (Bgr{2, 0, 1}));
  EXPECT_EQ(harness.FrameAt(2, 0), (Bgr{2, 1, 0}));
  // Push to the right (direction 64) at x = 1/2: g = 2, frame column 0 is new column 2, frame
  // column 3 is old column 1.
  harness.RunFrame(PushTransition, 2, 4, 64, 1);
  EXPECT_EQ(harness.FrameAt(0, 1), (Bgr{2, 1, 1}));
  EXPECT_EQ(harness.FrameAt(3, 1), (Bgr{1, 1, 0}));
  // Cover from the right (direction 4) at x = 3/4: l = trunc(0.421875 * 4) = 1.
  harness.RunFrame(CoverTransition, 3, 4, 4, 1);
  EXPECT_EQ(harness.FrameAt(3, 2), (Bgr{0, 2, 1}));
  EXPECT_EQ(harness.FrameAt(2, 2), (Bgr{2, 2, 0}));
  // Stretch from the left (direction 4) at i = 1 of 4: f = 1, column 1 repeats to the right.
  harness.RunFrame(StretchTransition, 1, 4, 4, 1);
  EXPECT_EQ(harness.FrameAt(0, 3), (Bgr{0, 3, 1}));
  EXPECT_EQ(harness.FrameAt(3, 3), (Bgr{1, 3, 1}));
}

// Frames before the first whole row or column: e = 0 or f = 0. The edge row or column repeats.
TEST(SlidingTransitions, StretchBeforeTheFirstWholeRowRepeatsTheEdge) {
  TransitionHarness harness(8, 4);
  harness.PaintDistinct();
  harness.RunFrame(StretchTransition, 1, 40, 16, 1);
  EXPECT_TRUE(FrameMatches(harness, [&](int c, int) { return harness.NewAt(c, 3); }));
  harness.RunFrame(StretchTransition, 1, 40, 64, 1);
  EXPECT_TRUE(FrameMatches(harness, [&](int, int r) { return harness.NewAt(7, r); }));
  harness.RunFrame(StretchTransition, 1, 40, 1, 1);
  EXPECT_TRUE(FrameMatches(harness, [&](int c, int) { return harness.NewAt(c, 0); }));
}

TEST(SlidingTransitions, BlindsAboveEightyDrawEightySlats) {
  TransitionHarness a(400, 400);
  TransitionHarness b(400, 400);
  a.PaintDistinct();
  b.PaintDistinct();
  for (uint16_t d : {1, 16, 4, 64}) {
    a.RunFrame(BlindsTransition, 3, 7, d, 500);
    b.RunFrame(BlindsTransition, 3, 7, d, 80);
    EXPECT_EQ(a.FramePixels(), b.FramePixels()) << d;
    EXPECT_FALSE(a.FrameIsOld() || a.FrameIsNew()) << d;
  }
}

// Strips that do not divide the stage width leave the columns past the last strip alone.
TEST(SlidingTransitions, ColumnsPastTheLastStripAreNotWritten) {
  TransitionHarness harness(44, 8);
  harness.PaintDistinct();
  FillFrame(harness, 77);
  harness.RunFrame(PushTransition, 2, 4, 1, 8);  // strips of 5 columns cover 0 to 39
  EXPECT_EQ(harness.FrameAt(40, 3), (Bgr{77, 77, 77}));
  EXPECT_EQ(harness.FrameAt(43, 7), (Bgr{77, 77, 77}));
  EXPECT_NE(harness.FrameAt(39, 3), (Bgr{77, 77, 77}));
}

// ----------------------------------------------------------------------------------------------
// Cut and cross-fade.

TEST(CutTransition, SwitchesAtTheIntegerHalf) {
  TransitionHarness harness(8, 4);
  harness.PaintDistinct();
  for (int i = 0; i <= 9; ++i) {
    harness.RunFrame(CutTransition, i, 9);
    EXPECT_TRUE(i < 4 ? harness.FrameIsOld() : harness.FrameIsNew()) << i;
  }
}

TEST(CrossFadeTransition, WorkedValuesAtHalfTime) {
  TransitionHarness harness(4, 2);
  harness.PaintOld([](int, int) { return Bgr{0, 255, 100}; });
  harness.PaintNew([](int, int) { return Bgr{255, 0, 100}; });
  harness.RunFrame(CrossFadeTransition, 4, 8);  // a = 128
  EXPECT_EQ(harness.FrameAt(1, 1), (Bgr{127, 127, 100}));
  harness.RunFrame(CrossFadeTransition, 0, 8);
  EXPECT_TRUE(harness.FrameIsOld());
  harness.RunFrame(CrossFadeTransition, 8, 8);
  EXPECT_TRUE(harness.FrameIsNew());
}

// Every pair of bytes under every weight, against the signed formula with its arithmetic shift:
// old bytes run along the columns, new bytes along the rows, a = i for N = 256.
TEST(CrossFadeTransition, EveryBytePairMatchesTheSignedFormula) {
  TransitionHarness harness(256, 256);
  harness.PaintOld([](int c, int r) { return Bgr{uint8_t(c), uint8_t(c), uint8_t(r)}; });
  harness.PaintNew([](int c, int r) { return Bgr{uint8_t(r), uint8_t(255 - r), uint8_t(c)}; });
  for (int i = 0; i <= 256; i += (i < 8 || i > 248) ? 1 : 7) {
    harness.RunFrame(CrossFadeTransition, i, 256);
    const int32_t a = (i * 256) / 256;
    const std::vector<uint8_t>& o = harness.OldPixels();
    const std::vector<uint8_t>& n = harness.NewPixels();
    const std::vector<uint8_t>& f = harness.FramePixels();
    for (size_t k = 0; k < f.size(); ++k) {
      const int32_t difference = int32_t(n[k]) - int32_t(o[k]);
      const uint8_t want = uint8_t(o[k] + ((difference * a) >> 8));
      ASSERT_EQ(f[k], want) << "byte " << k << " frame " << i;
    }
  }
}

// A stage whose byte count is not a multiple of the vector chunk: the tail follows the formula.
TEST(CrossFadeTransition, OddSizedStageBlendsTheTail) {
  TransitionHarness harness(12, 7);
  harness.PaintDistinct();
  harness.RunFrame(CrossFadeTransition, 5, 16);  // a = 80
  EXPECT_TRUE(FrameMatches(harness, [&](int c, int r) {
    auto blend = [](uint8_t o, uint8_t n) { return uint8_t(o + (((int(n) - int(o)) * 80) >> 8)); };
    const Bgr o = harness.OldAt(c, r), n = harness.NewAt(c, r);
    return Bgr{blend(o.b, n.b), blend(o.g, n.g), blend(o.r, n.r)};
  }));
}

// The vector kernels and their portable twin give the same bytes for every weight, including
// the bytes past the last whole vector.
TEST(CrossFadeTransition, EveryLevelsBlendIsTheScalarOne) {
  std::vector<uint8_t> o(1000), n(1000);
  uint32_t state = 12345;
  for (size_t k = 0; k < o.size(); ++k) {
    state = state * 1103515245u + 12345u;
    o[k] = uint8_t(state >> 24);
    n[k] = uint8_t(state >> 16);
  }
  ForEachSimdLevel([&](platform::SimdLevel level) {
    const sliding::BlendKernels& kernels = sliding::GetBlendKernels();
    for (uint16_t a = 0; a <= 256; ++a) {
      for (size_t count : {size_t{1000}, size_t{997}, size_t{15}}) {
        std::vector<uint8_t> scalar(count), wide(count);
        sliding::BlendBytesScalar(scalar.data(), o.data(), n.data(), 0, count, a);
        kernels.blendBytes(wide.data(), o.data(), n.data(), count, a);
        ASSERT_EQ(wide, scalar) << SimdLevelName(level) << ", a " << a << " count " << count;
      }
    }
  });
}

// ----------------------------------------------------------------------------------------------
// Doors, against a column-by-column statement of the door construction.

// The doors frame as the construction draws it, column by column with its accumulator walk;
// whatever neither the gap nor a door covers shows the new picture.
std::vector<Bgr> DoorsReference(const TransitionHarness& t, int i, int n) {
  const int w = t.Width(), h = t.Height();
  std::vector<Bgr> frame(size_t(w) * h);
  for (int r = 0; r < h; ++r)
    for (int c = 0; c < w; ++c) frame[size_t(r) * w + c] = t.NewAt(c, r);
  const int f = (w * i) / n;
  const int doorWidth = (w - f) / 2;
  const int l = w / 2;
  const int g = ((h * i) / n) / 2;
  const int q = g / 2;
  auto drawColumn = [&](int column, int source, int hd, int bottom) {
    int s = 0, a = 0;
    for (int t2 = 0; t2 < hd; ++t2) {
      while (a >= hd) {
        a -= hd;
        s += h / hd;
      }
      frame[size_t(bottom + t2) * w + column] = t.OldAt(source, s);
      a += h;
    }
  };
  for (int k = 0; k < doorWidth; ++k) {
    const int hd = h - (2 * q * (doorWidth - k)) / doorWidth;
    drawColumn(w - doorWidth + k, w - (l * (doorWidth - k)) / doorWidth, hd, (h - hd) / 2);
  }
  for (int k = 0; k < doorWidth; ++k) {
    const int shortening = (2 * q * k) / doorWidth;
    drawColumn(k, (l * k) / doorWidth, h - shortening, shortening / 2);
  }
  return frame;
}

TEST(DoorsTransition, EveryFrameFollowsTheDoorConstruction) {
  for (auto [w, h] : {std::pair{40, 24}, std::pair{80, 61}, std::pair{200, 150}}) {
    TransitionHarness harness(w, h);
    harness.PaintDistinct();
    for (int n : {1, 7, 23}) {
      for (int i = 0; i <= n; ++i) {
        harness.RunFrame(DoorsTransition, i, n, 0, 1);
        const std::vector<Bgr> want = DoorsReference(harness, i, n);
        ASSERT_TRUE(FrameMatches(
            harness, [&](int c, int r) { return want[size_t(r) * harness.Width() + c]; }))
            << w << "x" << h << " frame " << i << " of " << n;
      }
    }
  }
}

TEST(DoorsTransition, OpensFromOldToNew) {
  TransitionHarness harness(80, 60);
  harness.PaintDistinct();
  harness.RunFrame(DoorsTransition, 0, 12, 0, 1);
  EXPECT_TRUE(harness.FrameIsOld());
  harness.RunFrame(DoorsTransition, 12, 12, 0, 1);
  EXPECT_TRUE(harness.FrameIsNew());
}

// i = 1 of 4 on 8 x 8: f = 2, doors of 3 columns, l = 4, g = 1, q = 0 (no shrinking yet). The
// left door shows old columns 0, 1, 2; the gap is columns 3 and 4; the right door shows old
// columns 8 - (4 * 3) / 3 = 4, 8 - 8 / 3 = 6 and 8 - 4 / 3 = 7.
TEST(DoorsTransition, HandWorkedColumns) {
  TransitionHarness harness(8, 8);
  harness.PaintOld([](int c, int r) { return Bgr{uint8_t(c), uint8_t(r), 0}; });
  harness.PaintNew([](int c, int r) { return Bgr{uint8_t(c), uint8_t(r), 1}; });
  harness.RunFrame(DoorsTransition, 1, 4, 0, 1);
  const int shows[8][2] = {{0, 0}, {1, 0}, {2, 0}, {3, 1}, {4, 1}, {4, 0}, {6, 0}, {7, 0}};
  for (int c = 0; c < 8; ++c) {
    EXPECT_EQ(harness.FrameAt(c, 5), (Bgr{uint8_t(shows[c][0]), 5, uint8_t(shows[c][1])})) << c;
  }
}

// When w - f is odd, the column between the gap and the right door belongs to neither; it takes
// the new picture, as does the row above a door column when h - hd is odd. No pixel keeps what
// the frame buffer held.
TEST(DoorsTransition, WritesEveryPixel) {
  TransitionHarness harness(40, 25);
  harness.PaintDistinct();
  for (int i = 0; i <= 9; ++i) {
    FillFrame(harness, 0);
    harness.RunFrame(DoorsTransition, i, 9, 0, 1);
    const std::vector<uint8_t> first = harness.FramePixels();
    FillFrame(harness, 255);
    harness.RunFrame(DoorsTransition, i, 9, 0, 1);
    EXPECT_EQ(harness.FramePixels(), first) << "frame " << i;
  }
}

// ----------------------------------------------------------------------------------------------
// Clock, against a column-by-column statement of the hand's quadrants.

// Quadrant 0 as the construction states it, row by row from A = trunc(cy * t); the others the
// same construction turned by 90, 180 and 270 degrees about the centre point, with cx and cy
// exchanged in quadrants 1 and 3.
std::vector<bool> ClockReference(int w, int h, int deg) {
  std::vector<bool> isNew(size_t(w) * h, false);
  auto mark = [&](int c, int r) { isNew[size_t(r) * w + c] = true; };
  const int cx = w / 2, cy = h / 2;
  const int quadrant = deg / 90;
  const double t = std::tan((deg % 90) * 0.017453333333333335);
  for (int r = 0; r < h; ++r) {
    for (int c = 0; c < w; ++c) {
      const bool upperRight = r >= cy && c >= cx;
      if ((quadrant >= 1 && upperRight) || (quadrant >= 2 && c >= cx) ||
          (quadrant >= 3 && r < cy)) {
        mark(c, r);
      }
    }
  }
  // Reach of line k for a hand measured along `along` against `across`; `full` past B.
  auto reach = [&](int k, int along, int across, int full) {
    const int a = static_cast<int>(along * t);
    if (a < across || a == 0) return along > 0 ? (k * a) / along : 0;
    const int b = (across * along) / a;
    return k < b ? (k * across) / b : full;
  };
  switch (quadrant) {
    case 0:
      for (int k = 0; k < h - cy; ++k)
        for (int j = 0; j < reach(k, cy, cx, w - cx); ++j) mark(cx + j, cy + k);
      break;
    case 1:
      for (int k = 0; k < w - cx; ++k)
        for (int j = 0; j < std::min(reach(k, cx, cy, cy), cy); ++j) mark(cx + k, cy - 1 - j);
      break;
    case 2:
      for (int k = 0; k < cy; ++k)
        for (int j = 0; j < std::min(reach(k, cy, cx, cx), cx); ++j) mark(cx - 1 - j, cy - 1 - k);
      break;
    default:
      for (int k = 0; k < cx; ++k)
        for (int j = 0; j < std::min(reach(k, cx, cy, h - cy), h - cy); ++j)
          mark(cx - 1 - k, cy + j);
      break;
  }
  return isNew;
}

TEST(ClockTransition, EveryFrameFollowsTheHand) {
  // Every whole degree on small stages (wide, tall, odd height), every 13th on a larger one.
  for (auto [w, h, step] : {std::tuple{40, 24, 1}, std::tuple{24, 40, 1}, std::tuple{60, 37, 1},
                            std::tuple{200, 151, 13}}) {
    TransitionHarness harness(w, h);
    harness.PaintDistinct();
    const int n = 360;
    for (int i = 1; i < n; i += step) {
      harness.RunFrame(ClockTransition, i, n);
      const std::vector<bool> isNew = ClockReference(w, h, i);
      ASSERT_TRUE(FrameMatches(harness,
                               [&](int c, int r) {
                                 return isNew[size_t(r) * harness.Width() + c]
                                            ? harness.NewAt(c, r)
                                            : harness.OldAt(c, r);
                               }))
          << w << "x" << h << " at " << i << " degrees";
    }
  }
}

TEST(ClockTransition, QuarterTurnFillsExactlyTheUpperRightQuarter) {
  TransitionHarness harness(80, 60);
  harness.PaintDistinct();
  harness.RunFrame(ClockTransition, 1, 4);  // deg = 90
  EXPECT_TRUE(FrameMatches(harness, [&](int c, int r) {
    return (c >= 40 && r >= 30) ? harness.NewAt(c, r) : harness.OldAt(c, r);
  }));
  harness.RunFrame(ClockTransition, 0, 4);
  EXPECT_TRUE(harness.FrameIsOld());
  harness.RunFrame(ClockTransition, 4, 4);
  EXPECT_TRUE(harness.FrameIsNew());
}

// 45 degrees on 80 x 60: t = tan(0.78540) just above 1, A = trunc(30 * t) = 30 < 40, so the
// hand leaves through the top edge and row 30 + k is new over (k * 30) / 30 = k columns.
TEST(ClockTransition, HandWorkedDiagonal) {
  TransitionHarness harness(80, 60);
  harness.PaintDistinct();
  harness.RunFrame(ClockTransition, 1, 8);  // deg = 45
  EXPECT_EQ(harness.FrameAt(40, 30), harness.OldAt(40, 30));
  EXPECT_EQ(harness.FrameAt(49, 40), harness.NewAt(49, 40));
  EXPECT_EQ(harness.FrameAt(50, 40), harness.OldAt(50, 40));
  EXPECT_EQ(harness.FrameAt(68, 59), harness.NewAt(68, 59));
  EXPECT_EQ(harness.FrameAt(69, 59), harness.OldAt(69, 59));
}

// ----------------------------------------------------------------------------------------------
// Pinwheel.

// Direction of a pixel centre from the stage centre, counter-clockwise from 3 o'clock, and its
// distance.
double DirectionOf(int c, int r, int w, int h) {
  const double degrees =
      std::atan2(r + 0.5 - h / 2, c + 0.5 - w / 2) * 180.0 / 3.14159265358979323846;
  return degrees < 0 ? degrees + 360 : degrees;
}

TEST(PinwheelTransition, OpensTwelveSectors) {
  const int w = 240, h = 180;
  TransitionHarness harness(w, h);
  harness.PaintDistinct();
  for (int i : {10, 35, 50, 90}) {
    harness.RunFrame(PinwheelTransition, i, 100, 0, 12);
    const int span = (i * 360) / 1200;  // p = i
    int checked = 0;
    for (int r = 0; r < h; ++r) {
      for (int c = 0; c < w; ++c) {
        const double distance = std::hypot(c + 0.5 - w / 2, r + 0.5 - h / 2);
        if (distance < 40) continue;
        const double within = std::fmod(DirectionOf(c, r, w, h), 30.0);
        if (within > 3 && within < span - 3) {
          ASSERT_EQ(harness.FrameAt(c, r), harness.NewAt(c, r)) << i << " at " << c << "," << r;
          ++checked;
        } else if (within > span + 3 && within < 27) {
          ASSERT_EQ(harness.FrameAt(c, r), harness.OldAt(c, r)) << i << " at " << c << "," << r;
          ++checked;
        }
      }
    }
    EXPECT_GT(checked, w * h / 3);
  }
}

TEST(PinwheelTransition, WholePercentEnds) {
  TransitionHarness harness(80, 60);
  harness.PaintDistinct();
  // p = 0 leaves the frame buffer as it is.
  FillFrame(harness, 9);
  harness.RunFrame(PinwheelTransition, 0, 8, 0, 12);
  EXPECT_TRUE(std::all_of(harness.FramePixels().begin(), harness.FramePixels().end(),
                          [](uint8_t v) { return v == 9; }));
  harness.RunFrame(PinwheelTransition, 8, 8, 0, 12);
  EXPECT_TRUE(harness.FrameIsNew());
  // p = 3: every sector still spans (3 * 360) / 1200 = 0 degrees: the old picture.
  harness.RunFrame(PinwheelTransition, 3, 100, 0, 12);
  EXPECT_TRUE(harness.FrameIsOld());
}

// With one sector, a_0 = 0 and b_0 = (p * 360) / 100: drawn while both lie in quadrant 0 only.
TEST(PinwheelTransition, SectorReachingIntoTheNextQuadrantIsNotDrawn) {
  TransitionHarness harness(80, 60);
  harness.PaintDistinct();
  harness.RunFrame(PinwheelTransition, 20, 100, 0, 1);  // 0 to 72 degrees
  EXPECT_EQ(harness.FrameAt(70, 35), harness.NewAt(70, 35));
  EXPECT_EQ(harness.FrameAt(45, 59), harness.OldAt(45, 59));
  EXPECT_EQ(harness.FrameAt(30, 35), harness.OldAt(30, 35));
  harness.RunFrame(PinwheelTransition, 30, 100, 0, 1);  // 0 to 108 degrees
  EXPECT_TRUE(harness.FrameIsOld());
}

// The working lists live from Begin to End: a frame after End has no state and shows the new
// picture; a new Begin on another stage draws there.
TEST(PinwheelTransition, StateLivesFromBeginToEnd) {
  TransitionHarness first(80, 60);
  first.PaintDistinct();
  first.Begin(PinwheelTransition, 0, 12);
  first.Frame(PinwheelTransition, 5, 10, 0, 12);
  EXPECT_FALSE(first.FrameIsOld() || first.FrameIsNew());
  first.End(PinwheelTransition);
  first.Frame(PinwheelTransition, 5, 10, 0, 12);
  EXPECT_TRUE(first.FrameIsNew());

  TransitionHarness second(40, 24);
  second.PaintDistinct();
  second.Begin(PinwheelTransition, 0, 12);
  second.Frame(PinwheelTransition, 5, 10, 0, 12);
  EXPECT_FALSE(second.FrameIsOld() || second.FrameIsNew());
  EXPECT_EQ(second.FrameAt(39, 13), second.NewAt(39, 13));  // the first sector, by 3 o'clock
  second.End(PinwheelTransition);
}

// ----------------------------------------------------------------------------------------------
// All routines: the phases they ignore, and every frame of odd and tiny stages (the sanitizer
// build checks the buffer bounds).

struct RoutineRecord {
  EffectRoutine routine;
  uint16_t direction;
  int32_t parameter;
};

const RoutineRecord kRecords[] = {
    {PushTransition, 1, 8},      {PushTransition, 64, 8},     {PushTransition, 16, 1},
    {PushTransition, 4, 1},      {CoverTransition, 1, 8},     {CoverTransition, 64, 8},
    {CoverTransition, 16, 1},    {CoverTransition, 4, 1},     {WipeTransition, 1, 8},
    {WipeTransition, 64, 8},     {WipeTransition, 16, 1},     {WipeTransition, 4, 1},
    {StretchTransition, 16, 1},  {StretchTransition, 1, 1},   {StretchTransition, 4, 1},
    {StretchTransition, 64, 1},  {BlindsTransition, 1, 16},   {BlindsTransition, 16, 16},
    {BlindsTransition, 64, 16},  {BlindsTransition, 4, 16},   {DoorsTransition, 0, 1},
    {ClockTransition, 0, 0},     {PinwheelTransition, 0, 12}, {CutTransition, 0, 0},
    {CrossFadeTransition, 0, 1},
};

TEST(SlidingTransitions, EveryFrameStaysInsideTheBuffers) {
  for (const RoutineRecord& record : kRecords) {
    for (auto [w, h] : {std::pair{4, 1}, std::pair{4, 3}, std::pair{8, 2}, std::pair{44, 23},
                        std::pair{80, 60}}) {
      TransitionHarness harness(w, h);
      harness.PaintDistinct();
      for (int n : {1, 2, 7, 150}) {
        harness.Begin(record.routine, record.direction, record.parameter);
        for (int i = 0; i <= n; ++i)
          harness.Frame(record.routine, i, n, record.direction, record.parameter);
        const bool strips =
            (record.routine == PushTransition || record.routine == CoverTransition ||
             record.routine == WipeTransition) &&
            (record.direction == 1 || record.direction == 16);
        if (!strips || w % record.parameter == 0) {
          EXPECT_TRUE(harness.FrameIsNew()) << w << "x" << h << " N " << n;
        }
        harness.End(record.routine);
      }
    }
  }
}

TEST(SlidingTransitions, UnusedPhasesReturnAtOnce) {
  for (const RoutineRecord& record : kRecords) {
    TransitionHarness harness(8, 4);
    harness.PaintDistinct();
    FillFrame(harness, 3);
    EffectCallBlock block = harness.Block(2, 4, record.direction, record.parameter);
    EXPECT_EQ(record.routine(2, &block), 0);
    EXPECT_EQ(record.routine(4, &block), 0);
    EXPECT_EQ(record.routine(EFFECT_END, nullptr), 0);
    EXPECT_TRUE(std::all_of(harness.FramePixels().begin(), harness.FramePixels().end(),
                            [](uint8_t v) { return v == 3; }));
  }
}

}  // namespace
