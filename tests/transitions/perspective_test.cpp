// Swing, turn-around, pendulum, corner fold and scallop rise: the end frames, the worked values
// and pixels worked out by hand from the formulas on the distinctive pictures of the harness
// (old pixel (c, r) = (7c + 1, 5r + 2, 10), new pixel (c, r) = (3c + 100, 11r + 50, 200)).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>
#include <vector>

#include "tests/transitions/transition_harness.h"
#include "transitions/routines/perspective/column_plans.h"
#include "transitions/routines/perspective/resampled_span.h"
#include "transitions/transition_routines.h"

namespace {

constexpr Bgr kBlack{0, 0, 0};

Bgr Lightened(Bgr p) {
  auto channel = [](uint8_t v) { return static_cast<uint8_t>(v < 160 ? v + 96 : 255); };
  return Bgr{channel(p.b), channel(p.g), channel(p.r)};
}

struct Routine {
  const char* name;
  EffectRoutine routine;
  uint16_t direction;
  bool startsOld;  // frame 0 is the old picture on every stage
};

const Routine kRoutines[] = {
    {"swing top", SwingTransition, 1, true},
    {"swing bottom", SwingTransition, 16, true},
    {"swing left", SwingTransition, 64, true},
    {"swing right", SwingTransition, 4, true},
    {"turn vertical", TurnAroundVerticalTransition, 0, false},
    {"turn horizontal", TurnAroundHorizontalTransition, 0, false},
    {"pendulum", PendulumTransition, 0, true},
    {"corner fold", CornerFoldTransition, 0, true},
    {"scallop rise", ScallopRiseTransition, 0, true},
};

// Begin, frames 0 to N, End on one stage; frame 0 and frame N are checked against the pictures.
void PlayWhole(const Routine& r, int width, int height, int frames) {
  SCOPED_TRACE(std::string(r.name) + " on " + std::to_string(width) + "x" + std::to_string(height) +
               ", N = " + std::to_string(frames));
  TransitionHarness stage(width, height);
  stage.PaintDistinct();
  stage.Begin(r.routine, r.direction, 1);
  for (int i = 0; i <= frames; ++i) {
    std::fill(stage.FramePixels().begin(), stage.FramePixels().end(), uint8_t{0x5A});
    stage.Frame(r.routine, i, frames, r.direction, 1);
    if (i == 0 && (r.startsOld || (width % 2 == 0 && height % 2 == 0))) {
      EXPECT_TRUE(stage.FrameIsOld()) << "frame 0";
    }
    if (i == frames) {
      EXPECT_TRUE(stage.FrameIsNew()) << "frame N";
    }
  }
  stage.End(r.routine);
}

TEST(PerspectiveTransitions, EveryFrameStaysOnTheStageAndTheEndsAreThePictures) {
  struct Stage {
    int width, height;
  };
  // Even and odd sizes, stages far wider or taller than the usual 4:3, and degenerate ones.
  const Stage stages[] = {{40, 24}, {80, 60}, {12, 7},   {4, 3}, {4, 1},
                          {64, 8},  {8, 64},  {36, 200}, {4, 40}};
  for (const Routine& r : kRoutines)
    for (const Stage& s : stages)
      for (int frames : {1, 2, 23}) PlayWhole(r, s.width, s.height, frames);
}

TEST(PerspectiveTransitions, UnusedPhasesLeaveTheFrameAlone) {
  TransitionHarness stage(40, 24);
  stage.PaintDistinct();
  for (const Routine& r : kRoutines) {
    SCOPED_TRACE(r.name);
    std::fill(stage.FramePixels().begin(), stage.FramePixels().end(), uint8_t{0x5A});
    const std::vector<uint8_t> before = stage.FramePixels();
    stage.Begin(r.routine, r.direction, 1);
    for (uint32_t phase : {2u, 4u}) {
      EffectCallBlock block = stage.Block(3, 8, r.direction, 1);
      EXPECT_EQ(r.routine(phase, &block), 0);
    }
    stage.End(r.routine);
    EXPECT_EQ(stage.FramePixels(), before);
  }
}

TEST(PerspectiveTransitions, TablesWithoutBeginShowTheNewPicture) {
  // The two routines that keep per-column plans between Begin and End.
  for (EffectRoutine routine : {SwingTransition, TurnAroundVerticalTransition}) {
    TransitionHarness stage(40, 24);
    stage.PaintDistinct();
    stage.Frame(routine, 3, 8, 64, 1);
    EXPECT_TRUE(stage.FrameIsNew());
    stage.RunFrame(routine, 3, 8, 64, 1);
    EXPECT_FALSE(stage.FrameIsNew());
    stage.Frame(routine, 3, 8, 64, 1);  // after End
    EXPECT_TRUE(stage.FrameIsNew());
  }
}

// Expected pixel: frame (column, row) equals what `source` names.
enum class From { Old, New, Black, LightOld };
struct Pixel {
  int column, row;
  From from;
  int sourceColumn, sourceRow;
};

void ExpectPixels(const TransitionHarness& stage, const std::vector<Pixel>& pixels) {
  for (const Pixel& p : pixels) {
    SCOPED_TRACE("frame pixel (" + std::to_string(p.column) + ", " + std::to_string(p.row) + ")");
    Bgr expected = kBlack;
    if (p.from == From::Old) expected = stage.OldAt(p.sourceColumn, p.sourceRow);
    if (p.from == From::New) expected = stage.NewAt(p.sourceColumn, p.sourceRow);
    if (p.from == From::LightOld) expected = Lightened(stage.OldAt(p.sourceColumn, p.sourceRow));
    EXPECT_EQ(stage.FrameAt(p.column, p.row), expected);
  }
}

struct HandCase {
  const char* name;
  EffectRoutine routine;
  uint16_t direction;
  int width, height, frame, frames;
  std::vector<Pixel> pixels;
};

// Swing on 80 x 60 at x = 1/4: cw = 73, ch = 55, e = 120, free edge 48 rows high (l = 6) or
// 67 columns wide (mw / 2 = 6).
// Turns on 80 x 60 at x = 1/4 and 3/4: vertical f = 40, g = 30, Dv = 400: aR = 26, iR = 2,
// aL = 30, iL = 2; horizontal f = 30, g = 40, Dv = 200: aR = 19, iR = 4, aL = 23, iL = 4.
const std::vector<HandCase>& HandCases() {
  static const std::vector<HandCase> cases = {
      {"swing left: column j shows old column 80j / 73 between margins 6j / 73",
       SwingTransition,
       64,
       80,
       60,
       1,
       4,
       {{40, 13, From::Old, 43, 11},  // margin 3, 54 rows: row 3 + 10 takes old row 600 / 54
        {40, 2, From::New, 40, 2},
        {40, 57, From::New, 40, 57},
        {72, 15, From::Old, 78, 12},  // margin 5, 50 rows
        {0, 0, From::Old, 0, 0},      // at the hinge the flap is full height
        {75, 30, From::New, 75, 30}}},
      {"swing right: columns 0 to 6 new, column q shows old column 80 (q - 7) / 73",
       SwingTransition,
       4,
       80,
       60,
       1,
       4,
       {{6, 30, From::New, 6, 30},
        {7, 16, From::Old, 0, 12},  // the free edge: margin 6, 48 rows
        {7, 5, From::New, 7, 5},
        {60, 11, From::Old, 58, 10},  // margin 1
        {79, 10, From::Old, 78, 10}}},
      {"swing top: rows 0 to 4 new, flap row j shows old row 60j / 55",
       SwingTransition,
       1,
       80,
       60,
       1,
       4,
       {{40, 4, From::New, 40, 4},
        {36, 5, From::Old, 35, 0},  // free edge: 6 columns each side, 68 wide
        {5, 5, From::New, 5, 5},
        {33, 25, From::Old, 32, 21},  // j = 20: side 3
        {0, 59, From::Old, 0, 58}}},
      {"swing bottom: rows 55 to 59 new, flap row j shows old row 60j / 55",
       SwingTransition,
       16,
       80,
       60,
       1,
       4,
       {{30, 0, From::Old, 30, 0},
        {32, 20, From::Old, 31, 21},  // side 2
        {1, 20, From::New, 1, 20},
        {35, 54, From::Old, 34, 58},  // side 5
        {10, 57, From::New, 10, 57}}},
      {"turn vertical, first half: right half recedes, left half approaches",
       TurnAroundVerticalTransition,
       0,
       80,
       60,
       1,
       4,
       {{53, 11, From::Old, 60, 10},  // k = 13: source 20 right of the axis, 1 row shorter
        {53, 0, From::Black, 0, 0},
        {53, 59, From::Black, 0, 0},
        {70, 30, From::Black, 0, 0},  // beyond aR
        {25, 10, From::Old, 20, 9},   // 15 left of the axis: lengthened by 1, 62 rows
        {10, 0, From::Old, 0, 1},     // the outer edge: ek = 2, first source row 2 * 60 / 64
        {10, 59, From::Old, 0, 56},
        {5, 30, From::Black, 0, 0}}},
      {"turn vertical, second half: the mirror image, new picture",
       TurnAroundVerticalTransition,
       0,
       80,
       60,
       3,
       4,
       {{26, 11, From::New, 19, 10},
        {26, 0, From::Black, 0, 0},
        {10, 30, From::Black, 0, 0},
        {54, 10, From::New, 59, 9},
        {69, 0, From::New, 79, 1},
        {75, 30, From::Black, 0, 0}}},
      {"turn horizontal, first half: upper half recedes, lower half approaches",
       TurnAroundHorizontalTransition,
       0,
       80,
       60,
       1,
       4,
       {{11, 39, From::Old, 10, 44},  // k = 9: source 14 above the axis, 1 column shorter
        {0, 39, From::Black, 0, 0},
        {40, 52, From::Black, 0, 0},
        {10, 7, From::Old, 12, 0},  // the outer edge: first source column 4 * 80 / 88
        {10, 19, From::Old, 9, 16},
        {40, 3, From::Black, 0, 0}}},
      {"turn horizontal, second half: the mirror image, new picture",
       TurnAroundHorizontalTransition,
       0,
       80,
       60,
       3,
       4,
       {{11, 20, From::New, 10, 15},
        {40, 8, From::Black, 0, 0},
        {10, 52, From::New, 12, 59},
        {40, 56, From::Black, 0, 0}}},
      {"pendulum behind at p = 16: A = 19, bh = 51, free edge inset 3",
       PendulumTransition,
       0,
       80,
       60,
       16,
       100,
       {{3, 9, From::New, 0, 0},
        {76, 9, From::New, 78, 0},
        {2, 9, From::Old, 2, 9},
        {40, 8, From::Old, 40, 8},
        {1, 34, From::New, 0, 29},  // j = 25: inset 1, new row 1500 / 51
        {40, 34, From::New, 40, 29},
        {0, 34, From::Old, 0, 34},
        {40, 59, From::New, 40, 58}}},
      {"pendulum in front at p = 30: A = 79, bh = 15 rows widened by up to 16 columns",
       PendulumTransition,
       0,
       80,
       60,
       30,
       100,
       {{40, 44, From::Old, 40, 44},
        {0, 45, From::New, 11, 0},  // lowest row: ej = 16, W = 112
        {79, 45, From::New, 67, 0},
        {0, 55, From::New, 4, 40},  // j = 10: ej = 5, W = 90
        {40, 55, From::New, 39, 40},
        {79, 59, From::New, 77, 56}}},
      {"pendulum in front at p = 46: bh = 61, longer than the stage",
       PendulumTransition,
       0,
       80,
       60,
       46,
       100,
       {{0, 0, From::New, 2, 0},  // ej = 3, W = 86
        {79, 0, From::New, 75, 0},
        {79, 30, From::New, 77, 30},
        {79, 59, From::New, 79, 59}}},
      {"corner fold at n = 10",
       CornerFoldTransition,
       0,
       40,
       24,
       10,
       64,
       {{2, 20, From::New, 2, 20},        // screen (2, 3)
        {9, 23, From::New, 9, 23},        // screen (9, 0)
        {10, 23, From::LightOld, 9, 23},  // screen (10, 0) takes old screen (9, 0)
        {8, 15, From::LightOld, 1, 21},   // old screen (1, 2) lands at (8, 8)
        {11, 23, From::Old, 11, 23},
        {20, 3, From::Old, 20, 3}}},
      {"corner fold at n = 30, the line crossing the bottom edge",
       CornerFoldTransition,
       0,
       40,
       24,
       30,
       64,
       {{20, 8, From::LightOld, 14, 13},  // screen (20, 15) takes old screen (14, 10)
        {35, 23, From::Old, 35, 23},
        {31, 18, From::Old, 31, 18},
        {7, 0, From::LightOld, 6, 0},  // screen (7, 23) takes old screen (6, 23)
        {6, 0, From::New, 6, 0}}},
      {"corner fold at n = 50, leaving through the bottom right",
       CornerFoldTransition,
       0,
       40,
       24,
       50,
       64,
       {{30, 0, From::LightOld, 26, 3},
        {39, 0, From::LightOld, 26, 12},
        {39, 11, From::LightOld, 37, 12},
        {39, 22, From::New, 39, 22}}},
  };
  return cases;
}

TEST(PerspectiveTransitions, PixelsWorkedOutByHand) {
  for (const HandCase& c : HandCases()) {
    SCOPED_TRACE(c.name);
    TransitionHarness stage(c.width, c.height);
    stage.PaintDistinct();
    stage.RunFrame(c.routine, c.frame, c.frames, c.direction, 1);
    ExpectPixels(stage, c.pixels);
  }
}

// Rows lo to hi of the frame equal those of the named picture.
bool RowsAre(const TransitionHarness& stage, int lo, int hi, bool fromNew) {
  for (int r = lo; r <= hi; ++r)
    for (int c = 0; c < stage.Width(); ++c)
      if (stage.FrameAt(c, r) != (fromNew ? stage.NewAt(c, r) : stage.OldAt(c, r))) return false;
  return true;
}

TEST(PerspectiveTransitions, WorkedValues) {
  {
    SCOPED_TRACE("turns at x = 1/2 are edge-on: a black stage");
    for (EffectRoutine routine : {TurnAroundVerticalTransition, TurnAroundHorizontalTransition}) {
      TransitionHarness stage(80, 60);
      stage.PaintDistinct();
      stage.RunFrame(routine, 1, 2);
      EXPECT_TRUE(std::all_of(stage.FramePixels().begin(), stage.FramePixels().end(),
                              [](uint8_t v) { return v == 0; }));
    }
  }
  {
    SCOPED_TRACE("pendulum flat at p = 48, 64 and 86; edge-on at p = 1");
    TransitionHarness stage(80, 60);
    stage.PaintDistinct();
    for (int p : {48, 64, 86}) {
      stage.RunFrame(PendulumTransition, p, 100);
      EXPECT_TRUE(stage.FrameIsNew()) << "p = " << p;
    }
    stage.RunFrame(PendulumTransition, 1, 100);
    EXPECT_TRUE(stage.FrameIsOld());
  }
  {
    SCOPED_TRACE("corner fold: n = 0 old, n = w + h new");
    TransitionHarness stage(40, 24);
    stage.PaintDistinct();
    stage.RunFrame(CornerFoldTransition, 0, 64);
    EXPECT_TRUE(stage.FrameIsOld());
    // n = 62: only the bottom right pixel, screen (39, 23), is left; the flap covers it.
    stage.RunFrame(CornerFoldTransition, 62, 64);
    EXPECT_EQ(stage.FrameAt(39, 0), Lightened(stage.OldAt(38, 0)));
    EXPECT_EQ(stage.FrameAt(38, 0), stage.NewAt(38, 0));
    stage.RunFrame(CornerFoldTransition, 64, 64);
    EXPECT_TRUE(stage.FrameIsNew());
  }
}

TEST(PerspectiveTransitions, ScallopRiseThresholdsOnTheFullStage) {
  TransitionHarness stage(800, 600);
  stage.PaintDistinct();
  // e = 60; end = 12 * ((p + 1) / 2) stays at e until p = 11.
  stage.RunFrame(ScallopRiseTransition, 10, 100);
  EXPECT_TRUE(stage.FrameIsOld());
  stage.RunFrame(ScallopRiseTransition, 11, 100);
  EXPECT_TRUE(RowsAre(stage, 0, 11, true));
  EXPECT_TRUE(RowsAre(stage, 12, 12, true));  // the band's bottom row has no tongue yet
  EXPECT_TRUE(RowsAre(stage, 72, 599, false));
  EXPECT_FALSE(RowsAre(stage, 71, 71, true));
  stage.RunFrame(ScallopRiseTransition, 99, 100);
  EXPECT_TRUE(RowsAre(stage, 0, 539, true));
  EXPECT_TRUE(RowsAre(stage, 540, 599, false));
}

TEST(PerspectiveTransitions, ScallopTonguesWrapAroundTheStage) {
  // 80 x 60 at p = 50: e = 6, end = 30, g = 20, f = 6; p mod 6 = 2 puts the tongues at 6 and 46.
  // Band row k = 3 (row 27): m = trunc(sqrt(400 * 3 / 6)) = 14, tongues -8..19 and 32..59.
  TransitionHarness stage(80, 60);
  stage.PaintDistinct();
  stage.RunFrame(ScallopRiseTransition, 50, 100);
  EXPECT_TRUE(RowsAre(stage, 0, 24, true));
  EXPECT_TRUE(RowsAre(stage, 30, 59, false));
  for (int c = 0; c < 80; ++c) {
    const bool old = c <= 19 || (c >= 32 && c <= 59) || c >= 72;
    EXPECT_EQ(stage.FrameAt(c, 27), old ? stage.OldAt(c, 27) : stage.NewAt(c, 27)) << c;
  }
}

// The accumulator rule written out: start at `first`, before each destination pixel advance by
// `step` while the accumulator has reached the destination length.
std::vector<int32_t> AccumulatorIndices(int32_t first, int32_t step, int32_t source,
                                        int32_t destination, int32_t count, int32_t last) {
  std::vector<int32_t> indices;
  int64_t index = first;
  int64_t accumulator = 0;
  for (int32_t t = 0; t < count; ++t) {
    while (accumulator >= destination) {
      accumulator -= destination;
      index += step;
    }
    indices.push_back(static_cast<int32_t>(std::min<int64_t>(index, last)));
    accumulator += source;
  }
  return indices;
}

TEST(PerspectiveResampling, FixedPointCountFollowsTheAccumulator) {
  struct Case {
    int32_t first, step, source, destination, count;
  };
  const Case cases[] = {{0, 1, 600, 600, 600},       {0, 1, 600, 403, 403},
                        {0, 1, 800, 546, 546},       {11, 1, 80, 112, 80},
                        {0, 1, 600, 599, 599},       {3, 1, 800, 886, 800},
                        {0, 1, 1000, 3, 3},          {0, 2, 60, 64, 60},
                        {0, 1, 60000, 65536, 60000}, {0, 1, 70000, 69999, 69999}};
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.source) + " into " + std::to_string(c.destination));
    const int32_t last = std::max(c.source, c.count) - 1;
    const auto span =
        perspective::MakeSpan(0, c.count - 1, c.first, c.step, c.source, c.destination, last);
    const auto expected =
        AccumulatorIndices(c.first, c.step, c.source, c.destination, c.count, last);
    for (int32_t t = 0; t < c.count; ++t) ASSERT_EQ(span.Source(t), expected[t]) << t;
  }
}

// The wide (four-byte) row and column drawings against one pixel at a time through Source().
TEST(PerspectiveResampling, WideDrawingGivesTheSameBytesAsPixelByPixel) {
  TransitionHarness stage(40, 24);
  stage.PaintDistinct();
  const int32_t w = stage.Width();
  const int32_t h = stage.Height();
  const size_t stride = static_cast<size_t>(w) * 3;
  struct RowCase {
    int32_t lo, hi, first, source, destination;
  };
  const RowCase rows[] = {{0, 39, 0, 40, 40}, {3, 36, 0, 40, 34},  {0, 39, 5, 40, 52},
                          {0, 39, 0, 40, 41}, {10, 39, 0, 40, 30}, {0, 0, 39, 40, 40}};
  for (const RowCase& c : rows) {
    const auto span = perspective::MakeSpan(c.lo, c.hi, c.first, 1, c.source, c.destination, 39);
    const uint8_t* newPixels = stage.NewPixels().data();
    for (const uint8_t* background : {newPixels, static_cast<const uint8_t*>(nullptr)}) {
      const uint8_t* sourceRow = stage.OldPixels().data() + (h - 1) * stride;  // the last row
      perspective::DrawRow(stage.FramePixels().data(), sourceRow, background, w, span);
      for (int32_t c2 = 0; c2 < w; ++c2) {
        Bgr expected = kBlack;
        if (c2 >= c.lo && c2 <= c.hi)
          expected = stage.OldAt(span.Source(c2 - c.lo), h - 1);
        else if (background)
          expected = stage.NewAt(c2, 0);
        ASSERT_EQ(stage.FrameAt(c2, 0), expected) << "row case lo " << c.lo << ", column " << c2;
      }
    }
  }

  perspective::ColumnPlans plans;
  ASSERT_TRUE(plans.Allocate(w, h));
  for (int32_t column = 0; column < w; ++column) {
    const int32_t margin = column % 5;  // runs of one column and of several
    const int32_t sourceColumn = column < 20 ? column : w - 1 - (column - 20) / 2;
    plans.Set(column, sourceColumn,
              perspective::MakeSpan(margin, h - 1 - margin, 0, 1, h, h - 2 * margin, h - 1));
  }
  plans.Set(7, 0, perspective::ResampledSpan{});
  plans.Draw(stage.FramePixels().data(), stage.OldPixels().data(), stage.NewPixels().data());
  for (int32_t column = 0; column < w; ++column) {
    const int32_t margin = column == 7 ? h : column % 5;
    const int32_t sourceColumn = column < 20 ? column : w - 1 - (column - 20) / 2;
    for (int32_t row = 0; row < h; ++row) {
      const bool drawn = row >= margin && row <= h - 1 - margin;
      const Bgr expected = drawn
                               ? stage.OldAt(sourceColumn, ((row - margin) * h) / (h - 2 * margin))
                               : stage.NewAt(column, row);
      ASSERT_EQ(stage.FrameAt(column, row), expected) << column << ", " << row;
    }
  }
}

// A flap hinged at the left (64) or right (4) edge, straight from the formulas: the column's
// source and margin, then the accumulator walk down the column.
std::vector<uint8_t> SideSwingByFormula(const TransitionHarness& stage, uint16_t direction,
                                        int frame, int frames) {
  const int w = stage.Width();
  const int h = stage.Height();
  const double phi = static_cast<double>(frame) / frames * 1.5707963;
  const int64_t e = (3 * static_cast<int64_t>(w)) / 2;
  const int cw = std::clamp(static_cast<int>(w * std::cos(phi)), 0, w);
  const int64_t fh = (e * h) / (static_cast<int64_t>(w * std::sin(phi)) + e);
  const int64_t l = (h - fh) / 2;
  std::vector<uint8_t> expected(stage.Bytes());
  auto put = [&](int c, int r, Bgr p) {
    uint8_t* at = &expected[(static_cast<size_t>(r) * w + c) * 3];
    at[0] = p.b;
    at[1] = p.g;
    at[2] = p.r;
  };
  for (int q = 0; q < w; ++q) {
    int source = -1;
    int64_t margin = 0;
    if (direction == 4 && q >= w - cw) {
      source = static_cast<int>((static_cast<int64_t>(w) * (q - w + cw)) / cw);
      margin = ((w - q) * l) / cw;
    } else if (direction == 64 && q < cw) {
      source = static_cast<int>((static_cast<int64_t>(q) * w) / cw);
      margin = (q * l) / cw;
    }
    for (int r = 0; r < h; ++r) put(q, r, stage.NewAt(q, r));
    const int shown = h - 2 * static_cast<int>(margin);
    if (source < 0 || shown <= 0) continue;
    const auto rows = AccumulatorIndices(0, 1, h, shown, shown, h - 1);
    for (int t = 0; t < shown; ++t)
      put(q, static_cast<int>(margin) + t, stage.OldAt(source, rows[t]));
  }
  return expected;
}

TEST(PerspectiveTransitions, SideSwingMatchesTheFormulasOnWholeFrames) {
  struct Stage {
    int width, height;
  };
  const Stage stages[] = {{800, 600}, {80, 60}, {37, 23}, {12, 7}, {4, 3}, {64, 200}, {300, 8}};
  for (const Stage& s : stages) {
    TransitionHarness stage(s.width, s.height);
    stage.PaintDistinct();
    for (uint16_t direction : {uint16_t{4}, uint16_t{64}}) {
      stage.Begin(SwingTransition, direction, 1);
      for (int i = 1; i < 23; ++i) {
        stage.Frame(SwingTransition, i, 23, direction, 1);
        ASSERT_EQ(stage.FramePixels(), SideSwingByFormula(stage, direction, i, 23))
            << s.width << "x" << s.height << ", direction " << direction << ", frame " << i;
      }
      stage.End(SwingTransition);
    }
  }
}

}  // namespace
