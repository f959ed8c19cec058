// Fitting a picture into the stage: aspect kept, truncated, centred along the free axis.
#include <gtest/gtest.h>

#include "media/fit_rect.h"

namespace {

using platform::Rect;

TEST(FitRect, FitsIntoTheBoundsAlongOneAxis) {
  struct Case {
    Rect source, bounds, want;
  };
  const Rect stage{0, 0, 800, 600};
  const Case cases[] = {
      {{0, 0, 1024, 768}, stage, {0, 0, 800, 600}},              // same ratio: the taller branch
      {{0, 0, 1000, 500}, stage, {0, 100, 800, 500}},            // wider: h = 400, centred
      {{0, 0, 300, 600}, stage, {250, 0, 550, 600}},             // taller: w = 300
      {{0, 0, 640, 481}, stage, {1, 0, 799, 600}},               // w = trunc(798.3), left = 2 / 2
      {{0, 0, 3, 1}, {10, 20, 110, 70}, {10, 28, 110, 61}},      // h = 33, top = 20 + 17 / 2
      {{0, 0, 100, 100}, {0, 0, 801, 600}, {100, 0, 700, 600}},  // (801 - 600) / 2 = 100
      {{0, 0, 10, 20}, stage, {250, 0, 550, 600}},               // small sources are enlarged
  };
  for (const Case& c : cases) EXPECT_EQ(FitRect(c.source, c.bounds), c.want);
}

TEST(FitRect, SizesWithoutAreaGiveTheBounds) {
  const Rect stage{5, 6, 805, 606};
  EXPECT_EQ(FitRect({0, 0, 0, 600}, stage), stage);
  EXPECT_EQ(FitRect({0, 0, 800, 0}, stage), stage);
  EXPECT_EQ(FitRect({0, 0, -8, 6}, stage), stage);
  EXPECT_EQ(FitRect({0, 0, 8, 6}, {0, 0, 0, 0}), Rect{});
}

}  // namespace
