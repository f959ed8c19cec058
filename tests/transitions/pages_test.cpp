// Curved pages, page rolls and page curls: frames 0 and N, hand-computed pixels, preset cursors.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "tests/transitions/simd_levels.h"
#include "tests/transitions/transition_harness.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

namespace {

constexpr Bgr kBlack{0, 0, 0};

// Pictures whose pixels name their place (column in blue, row in green, high bits and a tag in
// red): no two pixels of a picture alike, none black, old and new apart by the tag.
Bgr Encoded(int column, int row, uint8_t tag) {
  return Bgr{uint8_t(column), uint8_t(row), uint8_t(tag | ((column >> 8) << 2) | (row >> 8))};
}
void PaintEncoded(TransitionHarness& stage) {
  stage.PaintOld([](int c, int r) { return Encoded(c, r, 0x40); });
  stage.PaintNew([](int c, int r) { return Encoded(c, r, 0x80); });
}

Bgr Shaded(Bgr pixel, int shade) {
  auto channel = [shade](uint8_t v) { return uint8_t(std::clamp(v + shade, 0, 255)); };
  return Bgr{channel(pixel.b), channel(pixel.g), channel(pixel.r)};
}

struct NamedRoutine {
  const char* name;
  EffectRoutine routine;
  int uses;  // uses that cover every preset
};

const NamedRoutine kRoutines[] = {
    {"CurvedPage", CurvedPageTransition, 1},
    {"CurvedPageVertical", CurvedPageVerticalTransition, 1},
    {"PageRoll", PageRollTransition, 13},
    {"QuadPageRoll", QuadPageRollTransition, 1},
    {"PageCurl", PageCurlTransition, 14},
    {"QuadPageCurl", QuadPageCurlTransition, 1},
};

struct StageSize {
  int width;
  int height;
  int frames;
};

// Every frame of every use on stages large and small (run under the sanitizers, this is also the
// bounds check): frame 0 is the old picture, frame N the new one.
TEST(PagesTest, FrameZeroIsOldAndFrameNIsNewForEveryPreset) {
  const StageSize sizes[] = {{80, 60, 10}, {40, 24, 7}, {44, 33, 9},
                             {8, 2, 5},    {4, 1, 3},   {800, 600, 23}};
  for (const NamedRoutine& named : kRoutines) {
    for (const StageSize& size : sizes) {
      TransitionHarness stage(size.width, size.height);
      stage.PaintDistinct();
      for (int use = 0; use < named.uses; ++use) {
        SCOPED_TRACE(testing::Message()
                     << named.name << " " << size.width << "x" << size.height << " use " << use);
        stage.Begin(named.routine, 0, 0);
        for (int i = 0; i <= size.frames; ++i) {
          stage.Frame(named.routine, i, size.frames, 0, 0);
          if (i == 0) {
            EXPECT_TRUE(stage.FrameIsOld());
          }
          if (i == size.frames) {
            EXPECT_TRUE(stage.FrameIsNew());
          }
        }
        stage.End(named.routine);
      }
    }
  }
}

TEST(PagesTest, FrameWithoutBeginShowsTheNewPictureAndUnusedPhasesDoNothing) {
  for (const NamedRoutine& named : kRoutines) {
    SCOPED_TRACE(named.name);
    TransitionHarness stage(40, 24);
    stage.PaintDistinct();
    std::fill(stage.FramePixels().begin(), stage.FramePixels().end(), uint8_t(0x5A));
    const std::vector<uint8_t> before = stage.FramePixels();
    for (uint32_t phase : {2u, 4u}) {
      EffectCallBlock block = stage.Block(5, 10, 0, 0);
      EXPECT_EQ(named.routine(phase, &block), 0);
    }
    EXPECT_EQ(stage.FramePixels(), before);
    stage.Frame(named.routine, 5, 10, 0, 0);
    // The vertical curved page keeps no state and draws the frame from the block alone.
    if (named.routine != CurvedPageVerticalTransition) {
      EXPECT_TRUE(stage.FrameIsNew());
    }
  }
}

// What one frame pixel shows: black, or a picture's pixel at a place, optionally shaded.
enum class Source { Black, Old, New };
struct PixelCase {
  int frame;
  int column;
  int row;
  Source source;
  int sourceColumn;
  int sourceRow;
  int shade;
};

void ExpectPixels(TransitionHarness& stage, const PixelCase& c) {
  SCOPED_TRACE(testing::Message() << "frame " << c.frame << " pixel (" << c.column << ", " << c.row
                                  << ")");
  Bgr expected = kBlack;
  if (c.source == Source::Old) expected = Shaded(stage.OldAt(c.sourceColumn, c.sourceRow), c.shade);
  if (c.source == Source::New) expected = Shaded(stage.NewAt(c.sourceColumn, c.sourceRow), c.shade);
  EXPECT_EQ(stage.FrameAt(c.column, c.row), expected);
}

// 80 x 60, N = 100: inset(k) = (k * k * 30) / 6400, the h rows resampled from the bottom inset row.
TEST(PagesTest, CurvedPageSqueezesColumnsInItsThreePhases) {
  const PixelCase cases[] = {
      // p = 20, n = 48: columns 0 to 31 flat, column 32 + k squeezed by k.
      {20, 31, 17, Source::Old, 31, 17, 0},
      {20, 32, 17, Source::Old, 32, 17, 0},
      {20, 79, 9, Source::Black, 0, 0, 0},   // k = 47: inset 10
      {20, 79, 10, Source::Old, 79, 0, 0},   // first shown row
      {20, 79, 49, Source::Old, 79, 58, 0},  // j = 39 of 40: (39 * 60) / 40
      {20, 79, 50, Source::Black, 0, 0, 0},
      // p = 50, n = 120, s = 40: old columns squeezed by 40 + q, new columns by 120 - c.
      {50, 0, 7, Source::Old, 0, 0, 0},  // inset 7
      {50, 0, 6, Source::Black, 0, 0, 0},
      {50, 39, 29, Source::Old, 39, 0, 0},  // inset 29, two rows shown
      {50, 39, 30, Source::Old, 39, 30, 0},
      {50, 39, 31, Source::Black, 0, 0, 0},
      {50, 40, 30, Source::Black, 0, 0, 0},  // the pinch: inset 30, nothing shown
      {50, 79, 7, Source::New, 79, 0, 0},    // squeezed by 41: inset 7, 46 rows
      {50, 79, 52, Source::New, 79, 58, 0},  // (45 * 60) / 46
      {50, 79, 53, Source::Black, 0, 0, 0},
      // p = 80, n = 192: columns 48 to 79 new and flat, column q < 48 squeezed by 48 - q.
      {80, 48, 0, Source::New, 48, 0, 0},
      {80, 47, 0, Source::New, 47, 0, 0},  // squeezed by 1: inset 0
      {80, 0, 9, Source::Black, 0, 0, 0},  // squeezed by 48: inset 10
      {80, 0, 10, Source::New, 0, 0, 0},
      {80, 0, 49, Source::New, 0, 58, 0},
  };
  TransitionHarness stage(80, 60);
  PaintEncoded(stage);
  for (const PixelCase& c : cases) {
    stage.RunFrame(CurvedPageTransition, c.frame, 100);
    ExpectPixels(stage, c);
  }
}

// p = 33 on 800 x 600: n = 792, still bending: 8 flat columns, then column 8 + k squeezed by k.
TEST(PagesTest, CurvedPageAtThirtyThreePercentBendsAllButEightColumns) {
  TransitionHarness stage(800, 600);
  PaintEncoded(stage);
  stage.RunFrame(CurvedPageTransition, 33, 100);
  for (int c = 0; c <= 8; ++c)
    for (int r : {0, 299, 599}) EXPECT_EQ(stage.FrameAt(c, r), stage.OldAt(c, r)) << c << " " << r;
  const PixelCase cases[] = {
      {33, 9, 0, Source::Old, 9, 0, 0},       // k = 1: inset 0
      {33, 400, 71, Source::Black, 0, 0, 0},  // k = 392: inset 72, 456 rows shown
      {33, 400, 72, Source::Old, 400, 0, 0},
      {33, 400, 100, Source::Old, 400, 36, 0},  // (28 * 600) / 456
      {33, 400, 528, Source::Black, 0, 0, 0},
      {33, 799, 292, Source::Black, 0, 0, 0},  // k = 791: inset 293, 14 rows shown
      {33, 799, 293, Source::Old, 799, 0, 0},
      {33, 799, 294, Source::Old, 799, 42, 0},
      {33, 799, 306, Source::Old, 799, 557, 0},  // (13 * 600) / 14
      {33, 799, 307, Source::Black, 0, 0, 0},
  };
  for (const PixelCase& c : cases) ExpectPixels(stage, c);
}

// 80 x 60, N = 100: inset(k) = (k * k * 40) / 3600 columns, the w columns resampled from the left.
TEST(PagesTest, CurvedPageVerticalSqueezesRowsInItsThreePhases) {
  const PixelCase cases[] = {
      // p = 20, n = 36: row r < 36 squeezed by 36 - r, rows 36 up flat.
      {20, 13, 0, Source::Black, 0, 0, 0},  // inset 14, 52 columns
      {20, 14, 0, Source::Old, 0, 0, 0},
      {20, 15, 0, Source::Old, 1, 0, 0},
      {20, 65, 0, Source::Old, 78, 0, 0},  // (51 * 80) / 52
      {20, 66, 0, Source::Black, 0, 0, 0},
      {20, 0, 35, Source::Old, 0, 35, 0},  // squeezed by 1: inset 0
      {20, 79, 36, Source::Old, 79, 36, 0},
      // p = 50, n = 90, s = 30: rows 0 to 30 new squeezed by 30 + r, rows above old by 90 - r.
      {50, 9, 0, Source::Black, 0, 0, 0},  // inset 10, 60 columns
      {50, 10, 0, Source::New, 0, 0, 0},
      {50, 12, 0, Source::New, 2, 0, 0},  // (2 * 80) / 60
      {50, 13, 0, Source::New, 4, 0, 0},
      {50, 40, 30, Source::Black, 0, 0, 0},  // the pinch: inset 40
      {50, 37, 31, Source::Black, 0, 0, 0},  // squeezed by 59: inset 38, 4 columns
      {50, 38, 31, Source::Old, 0, 31, 0},
      {50, 40, 31, Source::Old, 40, 31, 0},
      {50, 41, 31, Source::Old, 60, 31, 0},
      {50, 42, 31, Source::Black, 0, 0, 0},
      {50, 10, 59, Source::Old, 0, 59, 0},  // squeezed by 31: inset 10
      // p = 80, n = 144: rows 0 to 24 new and flat, row r above squeezed by r - 24.
      {80, 0, 24, Source::New, 0, 24, 0},
      {80, 0, 25, Source::New, 0, 25, 0},    // squeezed by 1: inset 0
      {80, 12, 59, Source::Black, 0, 0, 0},  // squeezed by 35: inset 13
      {80, 13, 59, Source::New, 0, 59, 0},
  };
  TransitionHarness stage(80, 60);
  PaintEncoded(stage);
  for (const PixelCase& c : cases) {
    stage.RunFrame(CurvedPageVerticalTransition, c.frame, 100);
    ExpectPixels(stage, c);
  }
}

// Frame i of N of one preset drawn straight through a renderer over the whole stage.
void RenderStage(PageCylinderRenderer& renderer, TransitionHarness& stage,
                 const PageCylinder& cylinder, int frame, int frames) {
  const EffectCallBlock block = stage.Block(frame, frames, 0, 0);
  StageView view;
  ASSERT_TRUE(TakeStageView(&block, &view));
  renderer.BuildSaturation();
  renderer.Render(PageStageRegion(view), cylinder, frame, frames);
}

// Roll preset 0, (2, 1) with radius 50, on 800 x 600 at frame 12 of 24: m = 2 / sqrt 5,
// o = 1 / sqrt 5, K = 55, H = -(B + R) / 2; the fold steps by (-0.6, -0.8).
TEST(PagesTest, PageRollRendersNewCylinderFoldAndOld) {
  TransitionHarness stage(800, 600);
  PaintEncoded(stage);
  RenderStage(PageRollRenderer(), stage, {2, 1, 50}, 12, 24);
  const PixelCase cases[] = {
      // Row 300: P = 427, the cylinder in columns 372 to 426.
      {12, 371, 300, Source::New, 371, 300, 0},
      {12, 372, 300, Source::Old, 338, 283, 32},  // idx 0: outer (-89, -17), shade 32
      {12, 382, 300, Source::Old, 320, 269, 66},  // idx 10: outer (-107, -31), shade 66
      {12, 427, 300, Source::Old, 286, 229, 32},  // fold from (286.50, 229.75)
      {12, 437, 300, Source::Old, 280, 221, 32},
      {12, 713, 300, Source::Old, 114, 0, 32},  // 287 steps until the bottom edge
      {12, 714, 300, Source::Old, 714, 300, 0},
      // Row 0: P = 577; the outer and folded positions fall below the stage.
      {12, 521, 0, Source::New, 521, 0, 0},
      {12, 532, 0, Source::New, 532, 0, 0},  // inner (-50, -2) below the stage too
      {12, 576, 0, Source::Old, 576, 0, 0},  // idx 54: inner (-1, 0), shade 0
      {12, 577, 0, Source::Old, 577, 0, 0},
  };
  for (const PixelCase& c : cases) ExpectPixels(stage, c);
}

// Roll preset 1, (-4, 3) with radius 175, is drawn mirrored: columns count from the right edge.
TEST(PagesTest, PageRollTowardTheLeftIsMirrored) {
  TransitionHarness stage(800, 600);
  PaintEncoded(stage);
  RenderStage(PageRollRenderer(), stage, {-4, 3, 175}, 12, 24);
  // Row 300: P = 509 from the right, K = 218; the fold starts at (69.18, -29.87): below the stage.
  const PixelCase cases[] = {
      {12, 799 - (509 - 218 - 1), 300, Source::New, 799 - 290, 300, 0},
      {12, 799 - 509, 300, Source::Old, 799 - 509, 300, 0},
      {12, 0, 300, Source::Old, 0, 300, 0},
      {12, 799, 0, Source::New, 799, 0, 0},
      {12, 0, 599, Source::Old, 0, 599, 0},
  };
  for (const PixelCase& c : cases) ExpectPixels(stage, c);
}

// Curl preset 0, (2, 1) with radius 30, on 800 x 600 at frame 12 of 24: K = 67, row 300 has
// P = 433; the outer shade runs from -32 at the rims to 31 at the top.
TEST(PagesTest, PageCurlRendersNewCurlAndOld) {
  TransitionHarness stage(800, 600);
  PaintEncoded(stage);
  RenderStage(PageCurlRenderer(), stage, {2, 1, 30}, 12, 24);
  const PixelCase cases[] = {
      {12, 365, 300, Source::New, 365, 300, 0},
      {12, 366, 300, Source::Old, 349, 292, -32},  // idx 0: outer (-84, -8)
      {12, 399, 300, Source::Old, 316, 259, 31},   // idx 33: outer (-117, -41)
      {12, 406, 300, Source::Old, 312, 253, 14},   // idx 40: outer (-121, -47)
      {12, 432, 300, Source::Old, 287, 228, -32},  // idx 66: outer (-146, -72)
      {12, 433, 300, Source::Old, 433, 300, 0},
      {12, 799, 300, Source::Old, 799, 300, 0},
  };
  for (const PixelCase& c : cases) ExpectPixels(stage, c);
}

// Each quarter rolls or curls toward its outer corner: half way, the stage corners still show the
// old picture and the pixels around the centre the new one.
TEST(PagesTest, QuarterPagesUncoverTheNewPictureFromTheCentre) {
  for (EffectRoutine routine : {QuadPageRollTransition, QuadPageCurlTransition}) {
    TransitionHarness stage(800, 600);
    PaintEncoded(stage);
    stage.RunFrame(routine, 12, 24);
    for (int c : {0, 799})
      for (int r : {0, 599}) EXPECT_EQ(stage.FrameAt(c, r), stage.OldAt(c, r)) << c << " " << r;
    for (int c : {399, 400})
      for (int r : {299, 300}) EXPECT_EQ(stage.FrameAt(c, r), stage.NewAt(c, r)) << c << " " << r;
  }
}

const PageCylinder kRollPresets[13] = {
    {2, 1, 50},  {-4, 3, 175}, {5, -3, 200}, {-2, 1, 50}, {1, 1, 75},   {2, -1, 100}, {-3, 1, 175},
    {7, -1, 75}, {3, 1, 125},  {-5, 1, 75},  {2, 1, 100}, {-2, 1, 100}, {10, 1, 200},
};
const PageCylinder kCurlPresets[14] = {
    {2, 1, 30},  {-4, -3, 40}, {1, 3, 20}, {2, -1, 50}, {3, 5, 25},  {-7, -1, 30}, {1, 1, 40},
    {7, -1, 30}, {3, 1, 60},   {1, 1, 20}, {3, 5, 40},  {7, -1, 30}, {2, 6, 35},   {10, 1, 25},
};

struct PresetRoutine {
  EffectRoutine routine;
  PageCylinderRenderer& (*renderer)();
  const PageCylinder* presets;
  int count;
};
const PresetRoutine kPresetRoutines[] = {
    {PageRollTransition, PageRollRenderer, kRollPresets, 13},
    {PageCurlTransition, PageCurlRenderer, kCurlPresets, 14},
};

// Frame 5 of 10 of every preset, drawn straight through the renderer.
std::vector<std::vector<uint8_t>> PresetFrames(const PresetRoutine& preset) {
  std::vector<std::vector<uint8_t>> frames;
  TransitionHarness stage(120, 90);
  stage.PaintDistinct();
  for (int k = 0; k < preset.count; ++k) {
    RenderStage(preset.renderer(), stage, preset.presets[k], 5, 10);
    frames.push_back(stage.FramePixels());
  }
  return frames;
}

// Frame 5 of 10 of the routine's next use.
std::vector<uint8_t> NextUse(const PresetRoutine& preset) {
  TransitionHarness stage(120, 90);
  stage.PaintDistinct();
  stage.RunFrame(preset.routine, 5, 10);
  return stage.FramePixels();
}

// From a fresh program, consecutive uses take presets 0, 1, 2, ... and wrap around after the
// last.
TEST(PagesTest, ConsecutiveUsesTakeConsecutivePresetsFromPresetZero) {
  for (const PresetRoutine& preset : kPresetRoutines) {
    const auto frames = PresetFrames(preset);
    ResetTransitionRoutines();
    for (int use = 0; use <= preset.count; ++use)
      EXPECT_TRUE(NextUse(preset) == frames[use % preset.count]) << "use " << use;
  }
  ResetTransitionRoutines();
}

// Every frame of every use, at the scalar level column by column and at every other level with
// its kernel, byte for byte; odd sizes give spans of every length and quarters of unequal size.
std::vector<std::vector<uint8_t>> EveryFrameOfEveryUse(const NamedRoutine& named,
                                                       const StageSize& size) {
  TransitionHarness stage(size.width, size.height);
  stage.PaintDistinct();
  std::vector<std::vector<uint8_t>> frames;
  for (int use = 0; use < named.uses; ++use) {
    stage.Begin(named.routine, 0, 0);
    for (int i = 0; i <= size.frames; ++i) {
      stage.Frame(named.routine, i, size.frames, 0, 0);
      frames.push_back(stage.FramePixels());
    }
    stage.End(named.routine);
  }
  return frames;
}

TEST(PagesTest, EveryLevelDrawsTheColumnLoopsFramesForEveryPreset) {
  const StageSize sizes[] = {{800, 600, 11}, {641, 479, 7}, {97, 61, 9}, {23, 9, 5}, {9, 3, 4}};
  for (const NamedRoutine& named : kRoutines) {
    if (named.routine == CurvedPageTransition || named.routine == CurvedPageVerticalTransition)
      continue;
    for (const StageSize& size : sizes) {
      std::vector<std::vector<uint8_t>> columnLoop;
      ForEachSimdLevel([&](platform::SimdLevel level) {
        SCOPED_TRACE(testing::Message() << named.name << " " << size.width << "x" << size.height
                                        << " " << SimdLevelName(level));
        ResetTransitionRoutines();
        const auto frames = EveryFrameOfEveryUse(named, size);
        if (level == platform::SimdLevel::kScalar) columnLoop = frames;
        ASSERT_EQ(frames.size(), columnLoop.size());
        for (size_t f = 0; f < frames.size(); ++f)
          ASSERT_TRUE(frames[f] == columnLoop[f]) << "frame " << f;
      });
    }
  }
}

// Preset 0 of the page roll uncovers the bottom left corner first, preset 1 the bottom right.
TEST(PagesTest, FirstRollPresetsStartAtTheBottomCorners) {
  TransitionHarness stage(800, 600);
  PaintEncoded(stage);
  RenderStage(PageRollRenderer(), stage, kRollPresets[0], 8, 24);
  EXPECT_EQ(stage.FrameAt(0, 0), stage.NewAt(0, 0));
  EXPECT_EQ(stage.FrameAt(799, 0), stage.OldAt(799, 0));
  EXPECT_EQ(stage.FrameAt(799, 599), stage.OldAt(799, 599));
  RenderStage(PageRollRenderer(), stage, kRollPresets[1], 8, 24);
  EXPECT_EQ(stage.FrameAt(799, 0), stage.NewAt(799, 0));
  EXPECT_EQ(stage.FrameAt(0, 0), stage.OldAt(0, 0));
  EXPECT_EQ(stage.FrameAt(0, 599), stage.OldAt(0, 599));
}

}  // namespace
