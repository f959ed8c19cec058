// Pixel and particle transitions: whiteout, burn, random blocks, both shatters, particles and the
// two implosions, driven directly on small stages.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/effect_random.h"
#include "platform/cpu_features.h"
#include "tests/support/generator_model.h"
#include "tests/transitions/simd_levels.h"
#include "tests/transitions/transition_harness.h"
#include "transitions/routines/pixels/burn_kernels.h"
#include "transitions/routines/pixels/particle_landing_kernels.h"
#include "transitions/routines/pixels/shatter_landing_kernels.h"
#include "transitions/routines/pixels/whiteout_kernels.h"
#include "transitions/transition_routines.h"

namespace {

// A picture in buffer coordinates (row 0 at the bottom).
struct Picture {
  int width = 0;
  int height = 0;
  std::vector<Bgr> pixels;

  Picture(int w, int h, Bgr fill) : width(w), height(h), pixels(static_cast<size_t>(w) * h, fill) {}
  // Does no range check, so a caller whose pieces can leave the picture has to ask Inside first.
  Bgr& At(int column, int row) { return pixels[static_cast<size_t>(row) * width + column]; }
  bool Inside(int column, int row) const {
    return column >= 0 && column < width && row >= 0 && row < height;
  }
};

constexpr Bgr kBlack{0, 0, 0};
// Channels run blue, green, red, so this is full red with some green and no blue.
constexpr Bgr kOrange{0, 112, 255};

// The canvas for the shatters and Implode, whose pieces are drawn over the coming picture.
Picture NewOf(const TransitionHarness& stage) {
  Picture picture(stage.Width(), stage.Height(), kBlack);
  for (int r = 0; r < stage.Height(); ++r)
    for (int c = 0; c < stage.Width(); ++c) picture.At(c, r) = stage.NewAt(c, r);
  return picture;
}

// Reports the first differing pixel and how many differ.
void ExpectFrameIs(const TransitionHarness& stage, Picture& expected, const std::string& what) {
  int differing = 0;
  std::string first;
  for (int r = 0; r < stage.Height(); ++r) {
    for (int c = 0; c < stage.Width(); ++c) {
      const Bgr got = stage.FrameAt(c, r);
      const Bgr want = expected.At(c, r);
      if (got == want) continue;
      // The counter is tested before it is raised, so only the first difference builds the message
      // text.
      if (differing++ == 0) {
        first = "column " + std::to_string(c) + " row " + std::to_string(r) + ": got " +
                std::to_string(got.b) + "," + std::to_string(got.g) + "," + std::to_string(got.r) +
                " want " + std::to_string(want.b) + "," + std::to_string(want.g) + "," +
                std::to_string(want.r);
      }
    }
  }
  EXPECT_EQ(differing, 0) << what << ", first at " << first;
}

// Begin for a routine that seeds the generator with the clock, with the clock pinned so that the
// seed it takes is known.
uint32_t BeginWithKnownSeed(TransitionHarness& stage, EffectRoutine routine, int32_t parameter) {
  // Kept between calls, so successive calls get different seeds: 1000, then 8919, then 16838. A
  // test must use the returned value, since the seed depends on how many calls came before.
  static uint32_t pinned = 1000;
  const uint32_t seed = pinned;
  pinned += 7919;
  // The pin has to be in place when Begin reads the clock and is lifted straight after, so that
  // later seeding does not see it.
  EffectPinClockMs(seed);
  stage.Begin(routine, 0, parameter);
  EffectPinClockMs(-1);
  return seed;
}

double Progress(int i, int n) { return static_cast<double>(i) / n; }
// Whole percent, rounded down: frame 3 of 7 gives 300 / 7 = 42.
int Percent(int i, int n) { return i * 100 / n; }

// ---------------------------------------------------------------------------------------------
// What every routine of the family keeps.

struct RoutineCase {
  const char* name;
  EffectRoutine routine;
  int32_t parameter;
  // True puts the routine into the StatefulPixelRoutine tests as well, which play frames without a
  // Begin.
  bool keepsState;
  // False where a few glowing points or falling pieces may still show on frame N. Those routines
  // have tests of their own for the last frame.
  bool lastFrameIsNew;
};
// Test listings and failures name the routine, not its bytes.
void PrintTo(const RoutineCase& c, std::ostream* out) { *out << c.name; }

// The names become part of the generated test names, so each must be unique and contain only
// letters, digits or underscores. One routine may appear several times with different parameters.
const RoutineCase kRoutines[] = {
    {"Whiteout", WhiteoutTransition, 0, true, true},
    {"Burn", BurnTransition, 0, true, false},
    {"RandomBlocks4", RandomBlocksTransition, 4, true, true},
    {"RandomBlocks20", RandomBlocksTransition, 20, true, true},
    {"FineShatter", FineShatterTransition, 0, true, false},
    {"Shatter4", ShatterTransition, 4, true, false},
    {"Shatter8", ShatterTransition, 8, true, false},
    {"Shatter20", ShatterTransition, 20, true, false},
    {"Particles", ParticlesTransition, 0, true, true},
    {"Implode", ImplodeTransition, 4, false, true},
    {"ImplodeExplode", ImplodeExplodeTransition, 4, false, true},
};

class PixelRoutine : public testing::TestWithParam<RoutineCase> {};

INSTANTIATE_TEST_SUITE_P(Table, PixelRoutine, testing::ValuesIn(kRoutines),
                         [](const testing::TestParamInfo<RoutineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(PixelRoutine, FirstFrameIsOldAndLastFrameIsNew) {
  const RoutineCase& c = GetParam();
  TransitionHarness stage(40, 24);
  stage.PaintDistinct();
  for (int frames : {1, 2, 7, 23}) {
    stage.RunFrame(c.routine, 0, frames, 0, c.parameter);
    EXPECT_TRUE(stage.FrameIsOld()) << "frame 0 of " << frames;
    // Burn and the shatters are still checked on frame 0 for every length; only the check of the
    // last frame is skipped.
    if (!c.lastFrameIsNew) continue;
    stage.RunFrame(c.routine, frames, frames, 0, c.parameter);
    EXPECT_TRUE(stage.FrameIsNew()) << "frame " << frames << " of " << frames;
  }
}

// The harness's buffers are exactly width * 3 * height bytes: the sanitizer build catches any
// access outside them.
TEST_P(PixelRoutine, EveryFrameStaysInsideTheBuffers) {
  const RoutineCase& c = GetParam();
  struct Size {
    int width, height;
  };
  // Covers stages smaller than a 20 pixel block, odd heights that leave a row over when cut into 2
  // x 2 pieces, and one full-size stage.
  for (Size size :
       {Size{4, 2}, Size{4, 3}, Size{8, 6}, Size{40, 24}, Size{44, 25}, Size{800, 600}}) {
    TransitionHarness stage(size.width, size.height);
    stage.PaintDistinct();
    for (int frames : {1, 23}) {
      // The full-size stage is slow to play, so it runs only the 23 frame transition.
      if (size.width == 800 && frames == 1) continue;
      stage.Begin(c.routine, 0, c.parameter);
      for (int i = 0; i <= frames; ++i) stage.Frame(c.routine, i, frames, 0, c.parameter);
      stage.End(c.routine);
    }
  }
}

// Routines with working state: a frame with none (no Begin, or after End) shows the coming
// picture.
class StatefulPixelRoutine : public testing::TestWithParam<RoutineCase> {};

// Filters kRoutines by keepsState. The two implosions drop out because they work from the
// generator at each frame and need no Begin.
std::vector<RoutineCase> StatefulRoutines() {
  std::vector<RoutineCase> stateful;
  for (const RoutineCase& c : kRoutines)
    if (c.keepsState) stateful.push_back(c);
  return stateful;
}

INSTANTIATE_TEST_SUITE_P(Table, StatefulPixelRoutine, testing::ValuesIn(StatefulRoutines()),
                         [](const testing::TestParamInfo<RoutineCase>& info) {
                           return std::string(info.param.name);
                         });

TEST_P(StatefulPixelRoutine, WithoutWorkingStateShowsTheComingPicture) {
  const RoutineCase& c = GetParam();
  TransitionHarness stage(40, 24);
  stage.PaintDistinct();
  ResetTransitionRoutines();  // whatever an earlier test left
  // Frame 5 of 10 is used because a working routine would show a mixture there, so a plain new
  // picture proves that the missing state was noticed.
  stage.Frame(c.routine, 5, 10, 0, c.parameter);
  EXPECT_TRUE(stage.FrameIsNew()) << "frame without Begin";
  // A complete run sets the state up and releases it again, so the frame after it checks that End
  // leaves nothing that could still be used.
  stage.RunFrame(c.routine, 5, 10, 0, c.parameter);
  stage.Frame(c.routine, 5, 10, 0, c.parameter);
  EXPECT_TRUE(stage.FrameIsNew()) << "frame after End";
}

// ---------------------------------------------------------------------------------------------
// Whiteout.

struct WhiteoutCase {
  int frame, frames;
  Bgr oldPixel, newPixel, expected;
};

TEST(Whiteout, HandWorkedPixels) {
  // The 134 is 3 * 22 + 4 * 12 + 2 * 10: blue, green and red weigh 3, 4 and 2 ninths.
  const Bgr dusk{22, 12, 10};  // grey negative 255 - 134 / 9 = 241
  // Stands in where the new picture must not matter, which is every case up to x = 0.8.
  const Bgr any{100, 0, 255};
  // Blends round down. For frame 1 of 5, blue is (512 * 241 + 512 * 22) >> 10 = 131, from 131.5.
  // For frame 9 of 10 it is (512 * 255 + 512 * 100) >> 10 = 177, from 177.5.
  const WhiteoutCase cases[] = {
      {0, 5, dusk, any, dusk},
      {1, 5, dusk, any, {131, 126, 125}},          // e = 512: halfway to the negative
      {1, 7, dusk, any, {100, 93, 92}},            // e = 365
      {2, 5, dusk, any, {241, 241, 241}},          // x = 0.4 exactly: e = 1024, the negative alone
      {3, 5, {200, 200, 200}, any, {55, 55, 55}},  // e = 255: t = 4 * 55 - 255 <= 55 keeps 55
      {3, 5, {150, 150, 150}, any, {165, 165, 165}},  // t = 4 * 105 - 255 = 165
      {3, 5, {0, 0, 0}, any, {255, 255, 255}},        // grey 255
      {4, 5, dusk, any, {255, 255, 255}},             // x = 0.8 exactly: all white
      {9, 10, dusk, {100, 0, 255}, {177, 127, 255}},  // e = 512 out of the white
      {10, 10, dusk, {100, 0, 255}, {100, 0, 255}},
  };
  for (const WhiteoutCase& c : cases) {
    TransitionHarness stage(4, 2);
    stage.PaintOld([&](int, int) { return c.oldPixel; });
    stage.PaintNew([&](int, int) { return c.newPixel; });
    stage.RunFrame(WhiteoutTransition, c.frame, c.frames);
    // Both pictures are one flat colour, so one pixel is enough. This one holds the last 3 of the
    // 24 bytes, where a loop that works in blocks of bytes reaches its tail.
    const Bgr got = stage.FrameAt(3, 1);
    EXPECT_EQ(got, c.expected) << "frame " << c.frame << " of " << c.frames << ": got "
                               << int(got.b) << "," << int(got.g) << "," << int(got.r);
  }
}

// The frame loops are written for speed; every byte of every frame must still be the formula's.
TEST(Whiteout, EveryFrameMatchesTheFormula) {
  // With 256 columns, blue takes every byte value in each row; the casts let the other channels
  // wrap round.
  TransitionHarness stage(256, 40);
  stage.PaintOld([](int c, int r) {
    return Bgr{uint8_t(c), uint8_t(r * 6 + c), uint8_t(c * 7 + r)};
  });
  stage.PaintNew([](int c, int r) {
    return Bgr{uint8_t(255 - c), uint8_t(c * 3 + r), uint8_t(r * 5)};
  });
  const std::vector<uint8_t> old = stage.OldPixels();
  const std::vector<uint8_t> incoming = stage.NewPixels();
  // 97 frames hit neither 0.4 nor 0.8 exactly. Frames 0 to 38 fade to the negative, 39 to 77 burn
  // it out and 78 to 97 come out of the white.
  const int frames = 97;
  stage.Begin(WhiteoutTransition, 0, 0);
  std::vector<uint8_t> expected(old.size());
  for (int i = 0; i <= frames; ++i) {
    const double x = Progress(i, frames);
    for (size_t p = 0; p < old.size() / 3; ++p) {
      // The weights add up to 9, so the quotient stays within 0 to 255 and the negative needs no
      // clamping.
      const int grey = 255 - (3 * old[3 * p] + 4 * old[3 * p + 1] + 2 * old[3 * p + 2]) / 9;
      for (size_t ch = 0; ch < 3; ++ch) {
        int value;
        // First span: e runs from 0 to 1024 and the two weights add up to 1024, so the blend goes
        // from the old byte to the grey negative.
        if (x <= 0.4) {
          const int e = static_cast<int>(x * 2560);
          value = (e * grey + (1024 - e) * old[3 * p + ch]) >> 10;
        } else if (x <= 0.8) {
          // e falls from 765 to -255. At 765, t = 4 * grey - 765 is not above grey for any grey,
          // so the span starts on the plain negative. At -255 even grey 0 gives t = 255, so it
          // ends all white.
          const int e = static_cast<int>(765 - (2.5 * x - 1) * 1020);
          const int t = 4 * grey - e;
          value = t <= grey ? grey : std::min(t, 255);
        } else {
          // Last span: e runs from 0 to 1024 again, now from white to the incoming byte.
          const int e = static_cast<int>((5 * x - 4) * 1024);
          value = ((1024 - e) * 255 + e * incoming[3 * p + ch]) >> 10;
        }
        expected[3 * p + ch] = static_cast<uint8_t>(value);
      }
    }
    stage.Frame(WhiteoutTransition, i, frames, 0, 0);
    ASSERT_EQ(stage.FramePixels(), expected) << "frame " << i << " of " << frames;
  }
  stage.End(WhiteoutTransition);
}

// Every byte pair against every level each step can take, with a tail of every length, at every
// SIMD level.
TEST(Whiteout, EveryLevelsStepsAreTheScalarOnes) {
  // Together the two arrays hold all 65536 byte pairs, with a changing slowly and b quickly.
  std::vector<uint8_t> a, b;
  for (int x = 0; x < 256; ++x) {
    for (int y = 0; y < 256; ++y) {
      a.push_back(static_cast<uint8_t>(x));
      b.push_back(static_cast<uint8_t>(y));
    }
  }
  ForEachSimdLevel([&](platform::SimdLevel level) {
    // Looked up inside the callback, once per level, because the lookup is what picks the steps
    // for the level being tested.
    const WhiteoutKernels& kernels = GetWhiteoutKernels();
    // 1 and 15 are shorter than a 16 byte block, 17 is one byte over, and 65533 leaves a tail of
    // 13 after many blocks, while 65536 leaves none.
    for (size_t bytes : {size_t{1}, size_t{15}, size_t{17}, a.size() - 3, a.size()}) {
      SCOPED_TRACE(testing::Message() << SimdLevelName(level) << ", " << bytes << " bytes");
      std::vector<uint8_t> scalar(bytes), wide(bytes);
      for (int e = 0; e < 1024; e += 31) {
        // The level is scaled by 32 to fill a signed 16-bit value. The last e is 1023, giving
        // 32736; an e of 1024 would give 32768 and overflow, which is why the loop stops below it.
        const int16_t scale = static_cast<int16_t>(e * 32);
        FadeToNegativeScalar(scalar.data(), a.data(), b.data(), 0, bytes, scale);
        kernels.fadeToNegative(wide.data(), a.data(), b.data(), bytes, scale);
        ASSERT_EQ(wide, scalar) << "fade, e " << e;
        ComeOutOfWhiteScalar(scalar.data(), a.data(), 0, bytes, scale);
        kernels.comeOutOfWhite(wide.data(), a.data(), bytes, scale);
        ASSERT_EQ(wide, scalar) << "out of white, e " << e;
      }
      // 1020 is 60 steps of 17, so both ends of the range that the burn-out formula uses are hit
      // exactly.
      for (int e = -255; e <= 765; e += 17) {
        BurnOutNegativeScalar(scalar.data(), a.data(), 0, bytes, static_cast<int16_t>(e));
        kernels.burnOutNegative(wide.data(), a.data(), bytes, static_cast<int16_t>(e));
        ASSERT_EQ(wide, scalar) << "burn out, e " << e;
      }
    }
  });
}

// Frame 2 of 5 shows the negative alone, 255 - 200 = 55 and then 255 - 150 = 105. A negative kept
// from the first run would show 55 again.
TEST(Whiteout, NewBeginTakesTheNewOldPicture) {
  TransitionHarness stage(4, 2);
  stage.PaintOld([](int, int) { return Bgr{200, 200, 200}; });
  stage.RunFrame(WhiteoutTransition, 2, 5);
  EXPECT_EQ(stage.FrameAt(0, 0), (Bgr{55, 55, 55}));
  stage.PaintOld([](int, int) { return Bgr{150, 150, 150}; });
  stage.RunFrame(WhiteoutTransition, 2, 5);
  EXPECT_EQ(stage.FrameAt(0, 0), (Bgr{105, 105, 105}));
}

// ---------------------------------------------------------------------------------------------
// Burn.

struct Cloud {
  std::vector<int32_t> heights;  // row by row
  // The starting bounds only have to lie outside the field. On the grids of side 64 used here, the
  // random steps add up to at most 59 either way.
  int32_t smallest = 4096;
  int32_t largest = -4096;
};

// The burn's height field, grown from the seed it took at Begin.
Cloud CloudFor(uint32_t seed, int width, int height) {
  GeneratorModel draws(seed);
  // The side is the smallest power of two that covers the longer edge, so that halving the step
  // ends exactly at 2: a 40 x 24 stage gets a 64 x 64 grid.
  int side = 1;
  while (side < std::max(width, height)) side *= 2;
  std::vector<int32_t> grid(static_cast<size_t>(side) * side, 0);
  // Indices wrap at the side, so a square on the far edge takes its outer corners from row or
  // column 0 and the field joins up with itself.
  auto cell = [&](int y, int x) -> int32_t& { return grid[(y % side) * side + (x % side)]; };
  for (int e = side; e >= 2; e /= 2) {
    const int half = e / 2;
    // The random step shrinks with the square: e = 64 gives t = 46 and offsets of -23 to 22, e = 2
    // gives t = 9 and offsets of -4 to 4.
    const int t = static_cast<int>(0.6 * e + 8);
    for (int y = 0; y < side; y += e) {
      for (int x = 0; x < side; x += e) {
        const int q1 = cell(y, x), q2 = cell(y, x + e), q3 = cell(y + e, x),
                  q4 = cell(y + e, x + e);
        // Centre, far row, far column: three draws for each square, in this order. Swapping them
        // would hand the same random numbers to other points and give a different cloud. The near
        // edges are set by the neighbouring squares.
        cell(y + half, x + half) = (q1 + q2 + q3 + q4) / 4 + (draws.Next() % t - t / 2);
        cell(y + e, x + half) = (q3 + q4) / 2 + (draws.Next() % t - t / 2);
        cell(y + half, x + e) = (q2 + q4) / 2 + (draws.Next() % t - t / 2);
      }
    }
  }
  Cloud cloud;
  for (int r = 0; r < height; ++r) {
    for (int k = 0; k < width; ++k) {
      const int32_t v = cell(k, r);  // read transposed
      cloud.heights.push_back(v);
      cloud.smallest = std::min(cloud.smallest, v);
      cloud.largest = std::max(cloud.largest, v);
    }
  }
  return cloud;
}

TEST(Burn, FrontFollowsTheCloudOfItsSeed) {
  struct Size {
    int width, height;
  };
  // Counted over all stages and frames, so that the test cannot pass without the glowing bands
  // having been compared.
  int yellow = 0, orange = 0;
  for (Size size : {Size{40, 24}, Size{45, 31}, Size{64, 40}}) {
    TransitionHarness stage(size.width, size.height);
    stage.PaintDistinct();
    const uint32_t seed = BeginWithKnownSeed(stage, BurnTransition, 0);
    const Cloud cloud = CloudFor(seed, stage.Width(), stage.Height());
    const int frames = 23;
    // Frames 11 and 12 of 23 lie on either side of x = 0.5, where the yellow changes its blue from
    // 40 to 64.
    for (int i : {0, 3, 8, 11, 12, 17, 22, 23}) {
      // The threshold climbs from the lowest height to 30 above the highest, so that the 30 deep
      // glow can pass over nearly the whole field by the end.
      const double x = Progress(i, frames);
      const int32_t a =
          cloud.smallest + static_cast<int32_t>(x * (cloud.largest - cloud.smallest + 30));
      Picture expected(stage.Width(), stage.Height(), kBlack);
      for (int r = 0; r < stage.Height(); ++r) {
        for (int c = 0; c < stage.Width(); ++c) {
          const int32_t v = cloud.heights[static_cast<size_t>(r) * stage.Width() + c];
          Bgr& want = expected.At(c, r);
          // For a = 100: heights from 100 up are old, 90 to 99 orange, 80 to 89 yellow, 70 to 79
          // orange, and 69 or less new.
          if (v >= a) {
            want = stage.OldAt(c, r);
          } else if (v < a - 30) {
            want = stage.NewAt(c, r);
          } else if (v >= a - 20 && v < a - 10) {
            want = Bgr{uint8_t(x < 0.5 ? 40 : 64), 255, 255};
            ++yellow;
          } else {
            want = kOrange;
            ++orange;
          }
        }
      }
      stage.Frame(BurnTransition, i, frames, 0, 0);
      ExpectFrameIs(stage, expected,
                    std::to_string(size.width) + "x" + std::to_string(size.height) + " frame " +
                        std::to_string(i));
    }
    stage.End(BurnTransition);
  }
  EXPECT_GT(yellow, 0);
  EXPECT_GT(orange, 0);
}

// Heights on both sides of every level, through a whole transition, with a tail of every length.
TEST(Burn, EveryLevelsPixelsAreTheScalarOnes) {
  // 655 pixels are 40 blocks of 16 and the longest possible tail, 15.
  const size_t most = 16 * 40 + 15;
  GeneratorModel draws(3);
  std::vector<uint8_t> old(3 * most), incoming(3 * most);
  for (uint8_t& byte : old) byte = static_cast<uint8_t>(draws.Next());
  for (uint8_t& byte : incoming) byte = static_cast<uint8_t>(draws.Next());
  std::vector<int16_t> heights(most);
  for (int16_t& v : heights) v = static_cast<int16_t>(draws.Next() % 700);
  ForEachSimdLevel([&](platform::SimdLevel level) {
    const BurnKernels& kernels = GetBurnKernels();
    for (size_t pixels : {size_t{1}, size_t{15}, size_t{16}, size_t{17}, most}) {
      // The thresholds run from 0, where no height has burnt yet, to 728, where only heights of
      // 698 and 699 still glow.
      for (int a = 0; a <= 730; a += 7) {
        // The order is the threshold, the bottom of the glow, then the lower and upper edge of the
        // yellow band. The last value is the yellow's blue, switched halfway through the range as
        // the routine does at x = 0.5.
        const BurnLevels levels{int16_t(a), int16_t(a - 30), int16_t(a - 20), int16_t(a - 10),
                                uint8_t(a < 365 ? 40 : 64)};
        std::vector<uint8_t> scalar(3 * pixels), wide(3 * pixels);
        BurnPixelsScalar(scalar.data(), old.data(), incoming.data(), heights.data(), 0, pixels,
                         levels);
        kernels.burnPixels(wide.data(), old.data(), incoming.data(), heights.data(), pixels,
                           levels);
        ASSERT_EQ(wide, scalar) << SimdLevelName(level) << ", " << pixels << " pixels, threshold "
                                << a;
      }
    }
  });
}

// At x = 1 the threshold is largest + 30: only the highest points still glow, orange.
TEST(Burn, LastFrameIsNewButForTheHighestPoints) {
  TransitionHarness stage(80, 60);
  stage.PaintDistinct();
  // The seed is not needed here: whatever the cloud, its highest point equals a - 30, which is the
  // lowest height still in the orange band.
  stage.RunFrame(BurnTransition, 23, 23);
  int orange = 0;
  for (int r = 0; r < stage.Height(); ++r) {
    for (int c = 0; c < stage.Width(); ++c) {
      const Bgr got = stage.FrameAt(c, r);
      // Orange cannot be mistaken for the coming picture, whose red is 200 at every pixel of the
      // distinct pattern.
      if (got == kOrange) {
        ++orange;
      } else {
        ASSERT_EQ(got, stage.NewAt(c, r)) << "column " << c << " row " << r;
      }
    }
  }
  EXPECT_GT(orange, 0);
}

// ---------------------------------------------------------------------------------------------
// Random blocks.

struct RandomBlocksCase {
  // side is the block size expected from parameter: the largest value not above it that divides
  // both width and height, and at least 1.
  int width, height, parameter, side;
};

TEST(RandomBlocks, BlocksTurnAtTheirThresholds) {
  const RandomBlocksCase cases[] = {
      {40, 30, 7, 5},                                      // 7 and 6 do not divide both sides
      {800, 600, 20, 20},                                  // 40 x 30 blocks
      {800, 600, 7, 5},   {40, 24, 4, 4}, {40, 24, 0, 1},  // a side below 1 is taken as 1
  };
  for (const RandomBlocksCase& c : cases) {
    TransitionHarness stage(c.width, c.height);
    stage.PaintDistinct();
    // The routine draws without seeding: seeding before Begin makes its order known.
    EffectSeed(2024);
    // Seeded like the routine's own generator but separate from it, so working out the thresholds
    // here does not use up the routine's draws.
    GeneratorModel draws(2024);
    const int columns = c.width / c.side;
    std::vector<int> thresholds(static_cast<size_t>(columns) * (c.height / c.side));
    // One draw for each block, row by row from the bottom left, giving 0 to 99.
    for (int& t : thresholds) t = draws.Next() % 100;
    stage.Begin(RandomBlocksTransition, 0, c.parameter);
    const int frames = 7;
    // These are 14, 42 and 85 percent. Frame 0 is left out because the rule below would already
    // turn a block with threshold 0, whereas frame 0 has to be the old picture.
    for (int i : {1, 3, 6}) {
      const int p = Percent(i, frames);
      Picture expected(c.width, c.height, kBlack);
      for (int r = 0; r < c.height; ++r) {
        for (int col = 0; col < c.width; ++col) {
          const int k = (r / c.side) * columns + col / c.side;
          // A block turns once the percentage reaches its threshold: at 42, thresholds 0 to 42
          // show the new picture and 43 to 99 the old one.
          expected.At(col, r) = p < thresholds[k] ? stage.OldAt(col, r) : stage.NewAt(col, r);
        }
      }
      stage.Frame(RandomBlocksTransition, i, frames, 0, c.parameter);
      ExpectFrameIs(stage, expected,
                    std::to_string(c.width) + "x" + std::to_string(c.height) + " parameter " +
                        std::to_string(c.parameter) + " frame " + std::to_string(i));
    }
    stage.End(RandomBlocksTransition);
  }
}

// ---------------------------------------------------------------------------------------------
// Shatter and fine shatter. Rows here are counted from the top of the screen, as the pieces fall.

int ShatterPullFor(int i, int frames) {
  const double f = 4 * std::sqrt(static_cast<double>(frames));
  // The third is taken in single precision and widened, as the expected values depend on it before
  // truncation. For 23 frames the pull is about 8900 at frame 0 and 408000 at frame 23. Divided by
  // 2^20, the last one moves a piece about 0.39 of the way to its target.
  const double v = (((i + f) * (i + f) - f * f * static_cast<double>(1.0f / 3.0f)) /
                    ((frames + f) * (frames + f))) *
                   1024 * 0.67;
  return static_cast<int>(v * v);
}

struct FallTargets {
  std::vector<int> x, y;
};

FallTargets FallTargetsFor(uint32_t seed, size_t count, int width, int height) {
  GeneratorModel draws(seed);
  FallTargets targets;
  // x is drawn before y for each piece. x - w then spans -w to w - 1, a drift to either side,
  // while y lies between 2.5 and 3 stage heights, so every piece is pulled downward.
  for (size_t k = 0; k < count; ++k) {
    targets.x.push_back(draws.Next() % (2 * width));
    targets.y.push_back(draws.Next() % (height / 2) + (5 * height) / 2);
  }
  return targets;
}

void CopyScreenPixel(TransitionHarness& stage, Picture& expected, int fromColumn, int fromTopRow,
                     int toColumn, int toTopRow) {
  const int h = stage.Height();
  // Rows arrive counted from the top and are turned into buffer rows here, on both sides of the
  // copy. Nothing is clipped, so callers must pass positions on the stage.
  expected.At(toColumn, h - 1 - toTopRow) = stage.OldAt(fromColumn, h - 1 - fromTopRow);
}

struct ShatterCase {
  int width, height, parameter, side;
};

TEST(Shatter, BlocksFallTowardTheirTargets) {
  const ShatterCase cases[] = {{40, 24, 4, 4}, {40, 24, 8, 8}, {40, 24, 20, 8}, {80, 60, 20, 20}};
  for (const ShatterCase& c : cases) {
    TransitionHarness stage(c.width, c.height);
    stage.PaintDistinct();
    const uint32_t seed = BeginWithKnownSeed(stage, ShatterTransition, c.parameter);
    const int w = c.width, h = c.height, s = c.side;
    // Draws more targets than there are blocks. The surplus comes last and does not change the
    // targets of the blocks before it.
    const FallTargets targets = FallTargetsFor(seed, static_cast<size_t>(w) * h / s, w, h);
    // The frames checked start at 1: the pull is not zero at frame 0, so the formula would already
    // move the blocks there.
    const int frames = 23;
    for (int i : {1, 6, 12, 18, 23}) {
      const int g = ShatterPullFor(i, frames);
      Picture expected = NewOf(stage);
      for (int a = 0; a < h / s; ++a) {
        for (int b = 0; b < w / s; ++b) {
          const int k = a * (w / s) + b;
          int r = a * s + ((targets.y[k] * g) >> 20);
          // A block whose top row comes out as 0 is dropped as well as one that has fallen past
          // the bottom.
          if (!(0 < r && r < h)) continue;
          // A block that reaches the bottom edge is held there whole instead of being cut off.
          r = std::min(r, h - s);
          int u = b * s + (((targets.x[k] - w) * g) >> 20);
          if (!(0 < u && u < w)) continue;
          // Columns are counted from the right edge, so the block is drawn from column w - u. If u
          // is less than a block, only its left part fits: with w = 40, s = 8 and u = 2 + 4 = 6,
          // six columns land on 34 to 39.
          u = std::min(u + s / 2, w);
          const int width = std::min(u, s);
          for (int dy = 0; dy < s; ++dy)
            for (int dx = 0; dx < width; ++dx)
              CopyScreenPixel(stage, expected, w - (b + 1) * s + dx, a * s + dy, w - u + dx,
                              r + dy);
        }
      }
      stage.Frame(ShatterTransition, i, frames, 0, c.parameter);
      ExpectFrameIs(stage, expected,
                    std::to_string(w) + "x" + std::to_string(h) + " blocks of " +
                        std::to_string(s) + " frame " + std::to_string(i));
    }
    stage.End(ShatterTransition);
  }
}

TEST(FineShatter, PiecesFallTowardTheirTargets) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{40, 24}, Size{46, 31}, Size{200, 150}}) {
    TransitionHarness stage(size.width, size.height);
    stage.PaintDistinct();
    const uint32_t seed = BeginWithKnownSeed(stage, FineShatterTransition, 0);
    const int w = stage.Width(), h = stage.Height();
    const FallTargets targets = FallTargetsFor(seed, static_cast<size_t>(w) * h / 4, w, h);
    const int frames = 23;
    for (int i : {1, 6, 12, 18, 23}) {
      const int g = ShatterPullFor(i, frames);
      Picture expected = NewOf(stage);
      for (int a = 0; a < h / 2; ++a) {
        for (int b = 0; b < w / 2; ++b) {
          const int k = a * (w / 2) + b;
          const int r = 2 * a + ((targets.y[k] * g) >> 20);
          // Both limits leave room for the whole 2 x 2 piece, so pieces here are dropped, not
          // clipped. Unlike the larger blocks, a piece on row 0 is kept.
          if (!(0 <= r && r < h - 1)) continue;
          int u = 2 * b + (((targets.x[k] - w) * g) >> 20);
          if (!(0 <= u && u < w - 1)) continue;
          // Pieces with u of 0 or 1 land where those with u = 2 do, on columns w - 4 and w - 3.
          if (u <= 2) u = 2;
          for (int dy = 0; dy < 2; ++dy)
            for (int dx = 0; dx < 2; ++dx)
              CopyScreenPixel(stage, expected, w - 2 * b - 2 + dx, 2 * a + dy, w - u - 2 + dx,
                              r + dy);
        }
      }
      stage.Frame(FineShatterTransition, i, frames, 0, 0);
      ExpectFrameIs(stage, expected,
                    std::to_string(w) + "x" + std::to_string(h) + " frame " + std::to_string(i));
    }
    stage.End(FineShatterTransition);
  }
}

// Fall targets as Begin draws them, and some far outside, through every frame's pull.
TEST(FineShatter, EveryLevelsLandingsAreTheScalarOnes) {
  ForEachSimdLevel([](platform::SimdLevel level) {
    struct Size {
      int width, height;
    };
    for (Size size : {Size{4, 2}, Size{38, 24}, Size{44, 25}, Size{800, 600}}) {
      // Gives 2, 19, 22 and 400 pieces, so wide loops are tried with and without a tail.
      const int w = size.width, h = size.height, pieces = w / 2;
      GeneratorModel draws(static_cast<uint32_t>(w * h));
      std::vector<int32_t> x(pieces), y(pieces);
      for (int b = 0; b < pieces; ++b) {
        // Every seventh x and every fifth y is stretched beyond what Begin draws, so that pieces
        // far off the stage must also give the same result at every level.
        x[b] = b % 7 == 0 ? draws.Next() * 9 - 100000 : draws.Next() % (2 * w);
        y[b] = b % 5 == 0 ? draws.Next() * 3 : draws.Next() % (h / 2) + (5 * h) / 2;
      }
      for (int i = 0; i <= 23; ++i) {
        for (int a : {0, h / 4, h / 2 - 1}) {
          // The row only points at x and y, so both vectors must outlive it.
          const ShatterRow row{x.data(), y.data(), pieces, a, ShatterPullFor(i, 23), w, h};
          std::vector<uint32_t> scalar(pieces), wide(pieces);
          ShatterLandingsScalar(scalar.data(), row, 0);
          GetShatterLandingKernels().shatterLandings(wide.data(), row);
          ASSERT_EQ(wide, scalar) << SimdLevelName(level) << ", " << w << "x" << h << " frame " << i
                                  << " row " << a;
        }
      }
    }
  });
}

TEST(Shatter, LastFrameShowsAlmostOnlyTheNewPicture) {
  for (EffectRoutine routine : {ShatterTransition, FineShatterTransition}) {
    TransitionHarness stage(80, 60);
    stage.PaintDistinct();
    stage.RunFrame(routine, 23, 23, 0, 4);
    int fresh = 0;
    for (int r = 0; r < stage.Height(); ++r)
      for (int c = 0; c < stage.Width(); ++c) fresh += stage.FrameAt(c, r) == stage.NewAt(c, r);
    // Not every pixel can be demanded: the smallest target is 150 rows, and the last pull moves it
    // 58, so a piece from the top row may still show at row 58 of 60.
    EXPECT_GT(fresh, stage.Width() * stage.Height() * 9 / 10);
  }
}

// ---------------------------------------------------------------------------------------------
// Particles.

TEST(Particles, ParticlesFlyByTheirOffsetsAndTurnAtTheirThresholds) {
  struct Size {
    int width, height;
  };
  for (Size size : {Size{40, 24}, Size{46, 31}, Size{200, 150}}) {
    TransitionHarness stage(size.width, size.height);
    stage.PaintDistinct();
    const uint32_t seed = BeginWithKnownSeed(stage, ParticlesTransition, 0);
    const int w = stage.Width(), h = stage.Height();
    GeneratorModel draws(seed);
    const int count = (w / 2) * (h / 2);
    std::vector<int> thresholds, dx, dy;
    // All thresholds, 1 to 255, are drawn before the first offset. Drawing them together with the
    // offsets would shift the whole sequence.
    for (int k = 0; k < count; ++k) thresholds.push_back(draws.Next() % 255 + 1);
    auto offset = [&](int j, int n) {
      // e is a random centre in the middle half of the stage, and the particle is thrown toward
      // it. The second draw is limited so that even the full offset keeps both its pixels on the
      // stage, which is why the copy below has no bounds check. A particle exactly on e makes no
      // second draw.
      const int e = draws.Next() % (n / 2) - n / 4;
      if (j > e) return -(draws.Next() % (n / 2 + e));
      if (j < e) return draws.Next() % (n / 2 - e);
      return 0;
    };
    for (int i = -h / 2; i < h / 2; i += 2) {
      for (int j = -w / 2; j < w / 2; j += 2) {
        dx.push_back(offset(j, w));
        dy.push_back(offset(i, h));
      }
    }
    const int frames = 256;
    // 77 and 179 of 256 lie just inside the bent span of 0.3 to 0.7, and 128 is exactly its
    // middle.
    for (int i : {1, 40, 77, 100, 128, 150, 179, 230, 255}) {
      const double x = Progress(i, frames);
      // Single precision constants again, while the span limits below are compared in double.
      const double third = 0.3f, bend = 2.4f;
      double g = x;
      if (x > 0.3 && x < 0.5) g = x - bend * ((x - third) * (x - third));
      // The mirror image of the line above: g(x) = 1 - g(1 - x), so particles return along the
      // same curve.
      if (x >= 0.5 && x < 0.7) g = 1 - ((1 - x) - bend * (((1 - x) - third) * ((1 - x) - third)));
      // The amplitude peaks at x = 0.5: g = 0.596 gives o = 808, so an offset of 100 moves a
      // particle (808 * 100) >> 10 = 78 pixels. It is 0 at both ends.
      const int o = static_cast<int>(2000 * (0.5 - std::fabs(g - 0.5)));
      const int th = static_cast<int>(x * 256);
      // Black shows wherever particles have left and none has landed, and on an odd stage the top
      // row belongs to no particle.
      Picture expected(w, h, kBlack);
      // Particles overlap, and the later one wins, so this order has to be the routine's drawing
      // order.
      for (int a = 0, k = 0; a < h / 2; ++a) {
        for (int b = 0; b < w / 2; ++b, ++k) {
          const int row = 2 * a + ((o * dy[k]) >> 10);
          const int column = 2 * b + ((o * dx[k]) >> 10);
          for (int n = 0; n < 2; ++n) {
            for (int m = 0; m < 2; ++m) {
              const int fromColumn = 2 * b + m, fromRow = 2 * a + n;
              expected.At(column + m, row + n) = th < thresholds[k]
                                                     ? stage.OldAt(fromColumn, fromRow)
                                                     : stage.NewAt(fromColumn, fromRow);
            }
          }
        }
      }
      stage.Frame(ParticlesTransition, i, frames, 0, 0);
      ExpectFrameIs(stage, expected,
                    std::to_string(w) + "x" + std::to_string(h) + " frame " + std::to_string(i));
    }
    stage.End(ParticlesTransition);
  }
}

// Offsets at the bounds Begin draws within, through the amplitudes of a whole transition.
TEST(Particles, EveryLevelsLandingsAreTheScalarOnes) {
  ForEachSimdLevel([](platform::SimdLevel level) {
    // Gives 1, 19, 23 and 400 particles, so a row shorter than any wide step is included.
    for (int w : {2, 38, 46, 800}) {
      const int h = 600, particles = w / 2;
      GeneratorModel draws(static_cast<uint32_t>(w));
      std::vector<int32_t> dx(particles), dy(particles);
      for (int b = 0; b < particles; ++b) {
        dx[b] = draws.Next() % w - w / 2;
        dy[b] = draws.Next() % h - h / 2;
      }
      // 808 is the largest amplitude the transition reaches, at its middle.
      for (int o : {0, 1, 300, 600, 808}) {
        for (int a : {0, 150, 299}) {
          const ParticleRow row{dx.data(), dy.data(), particles, a, o, w};
          std::vector<uint32_t> scalar(particles), wide(particles);
          ParticleLandingsScalar(scalar.data(), row, 0);
          GetParticleLandingKernels().particleLandings(wide.data(), row);
          ASSERT_EQ(wide, scalar) << SimdLevelName(level) << ", width " << w << " amplitude " << o
                                  << " row " << a;
        }
      }
    }
  });
}

// ---------------------------------------------------------------------------------------------
// The implosions draw from a borrowed copy of the generator: the same sequence as EffectRand,
// and the state is handed back.

TEST(EffectRandomRun, DrawsTheSharedSequenceAndHandsTheStateBack) {
  for (uint32_t seed : {0u, 5u, 91u, 0x80000000u, 0xcafef00du}) {
    EffectSeed(seed);
    GeneratorModel truth(seed);
    {
      // Lives only inside these braces: the state goes back to the shared generator when it is
      // destroyed, so EffectRand may be compared only after the block.
      EffectRandomRun draws;
      // A single draw first makes the pairs start at an odd position in the sequence, so both ways
      // of drawing are tested together.
      ASSERT_EQ(draws.Next(), truth.Next());
      for (int k = 0; k < 50; ++k) {
        int32_t first, second;
        draws.NextPair(&first, &second);
        ASSERT_EQ(first, truth.Next());
        ASSERT_EQ(second, truth.Next());
      }
    }
    for (int k = 0; k < 10; ++k) ASSERT_EQ(EffectRand(), truth.Next()) << "seed " << seed;
  }
}

// ---------------------------------------------------------------------------------------------
// Implode and implode-explode: fresh jitter every frame, from the generator as it stands.

// Draws every block of the source picture gathered by numerator / denominator, clipped to the
// stage.
void GatherBlocks(TransitionHarness& stage, Picture& expected, GeneratorModel& draws, bool fromOld,
                  int s, int numerator, int denominator) {
  const int w = stage.Width(), h = stage.Height();
  const int nb = w / s, nr = h / s;
  for (int a = 0; a < nr; ++a) {
    for (int b = 0; b < nb; ++b) {
      // Two draws for each block, x before y, made even if the block ends up clipped. Less s, they
      // shake it by -s to s - 1 pixels.
      const int jx = draws.Next() % (2 * s);
      const int jy = draws.Next() % (2 * s);
      const int y = a * s, xb = b * s;
      // The block's distance from the centre line is scaled, so a numerator of 0 puts every block
      // at the centre and a full one leaves it in place. With h = 24, y = 0 and 50 / 100, fy is 6
      // and R is 6 before the shake.
      const int fy = (std::abs(y - h / 2) * numerator) / denominator;
      const int fx = (std::abs(xb - w / 2) * numerator) / denominator;
      const int R = (a > nr / 2 ? h / 2 + fy : h / 2 - fy) + jy - s;
      const int Q = (b > nb / 2 ? w / 2 + fx : w / 2 - fx) + jx - s;
      for (int n = 0; n < s; ++n) {
        for (int m = 0; m < s; ++m) {
          // The edges differ: a block shaken below row or column 0 is pushed back whole, while one
          // past the top or right edge loses the pixels outside.
          const int row = std::max(0, R) + n, column = std::max(0, Q) + m;
          if (!expected.Inside(column, row)) continue;
          expected.At(column, row) =
              fromOld ? stage.OldAt(xb + m, y + n) : stage.NewAt(xb + m, y + n);
        }
      }
    }
  }
}

struct ImplodeCase {
  int width, height, parameter, side, frame;
};

TEST(Implode, OldBlocksGatherOverTheNewPicture) {
  // Parameter 7 falls to 4 on 40 x 24 because 7, 6 and 5 do not divide both sides.
  const ImplodeCase cases[] = {
      {40, 24, 4, 4, 1},  // top and right blocks shaken past the edges are clipped
      {40, 24, 4, 4, 50}, {40, 24, 4, 4, 99},  // packed near the centre lines
      {40, 24, 7, 4, 30}, {48, 24, 6, 6, 75},
  };
  for (const ImplodeCase& c : cases) {
    TransitionHarness stage(c.width, c.height);
    stage.PaintDistinct();
    EffectSeed(77);
    GeneratorModel draws(77);
    Picture expected = NewOf(stage);
    const int p = Percent(c.frame, 100);
    GatherBlocks(stage, expected, draws, true, c.side, 100 - p, 100);
    // No Begin or End is needed. The frame itself draws the shake, so the seeding above must come
    // before it with no other draw between. With 100 frames the percentage equals the frame
    // number.
    stage.Frame(ImplodeTransition, c.frame, 100, 0, c.parameter);
    ExpectFrameIs(stage, expected,
                  "parameter " + std::to_string(c.parameter) + " frame " + std::to_string(c.frame));
  }
}

TEST(ImplodeExplode, OldBlocksGatherWhileNewBlocksSpreadOnBlack) {
  const ImplodeCase cases[] = {
      {40, 24, 4, 4, 5},                       // only old blocks
      {40, 24, 4, 4, 10},                      // new blocks start, all at the centre
      {40, 24, 4, 4, 50}, {40, 24, 4, 4, 90},  // old blocks all at the centre, the last time
      {40, 24, 4, 4, 95},                      // only new blocks
      {48, 24, 6, 6, 33},
  };
  for (const ImplodeCase& c : cases) {
    TransitionHarness stage(c.width, c.height);
    stage.PaintDistinct();
    EffectSeed(91);
    GeneratorModel draws(91);
    Picture expected(c.width, c.height, kBlack);
    const int p = Percent(c.frame, 100);
    // Old blocks go first for two reasons: new ones cover them where they overlap, and both passes
    // draw from one sequence. At p = 33 the old blocks stand at 57 / 90 of their distance and the
    // new ones at 23 / 90.
    if (p <= 90) GatherBlocks(stage, expected, draws, true, c.side, 90 - p, 90);
    if (p >= 10) GatherBlocks(stage, expected, draws, false, c.side, p - 10, 90);
    stage.Frame(ImplodeExplodeTransition, c.frame, 100, 0, c.parameter);
    ExpectFrameIs(stage, expected,
                  "parameter " + std::to_string(c.parameter) + " frame " + std::to_string(c.frame));
  }
}

}  // namespace
