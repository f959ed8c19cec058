// Stage frames into I420: the studio-range values of known colours (within one step of the exact
// weights), rows turned top-down, chroma the mean of its pixels, odd edges inside their planes.
#include "platform/bgr_to_i420.h"

#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <vector>

namespace {

struct Yuv {
  int y, u, v;
};

TEST(BgrToI420Test, KnownColoursAtEveryEdge) {
  struct Case {
    std::array<uint8_t, 3> bgr;
    Yuv want;
  };
  const Case cases[] = {
      {{0, 0, 0}, {16, 128, 128}},   {{255, 255, 255}, {235, 128, 128}},
      {{0, 0, 255}, {82, 90, 240}},  {{0, 255, 0}, {145, 54, 34}},
      {{255, 0, 0}, {41, 240, 110}}, {{128, 128, 128}, {126, 128, 128}},
  };
  for (const Case& c : cases) {
    for (auto [width, height] : {std::pair{4, 2}, std::pair{5, 3}, std::pair{1, 1}}) {
      const int stride = (width * 3 + 3) & ~3;
      std::vector<uint8_t> bgr(static_cast<std::size_t>(stride) * height);
      for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
          for (int k = 0; k < 3; ++k) bgr[y * stride + x * 3 + k] = c.bgr[k];
      const int cw = (width + 1) / 2, ch = (height + 1) / 2;
      // Exactly the planes' sizes, so that the sanitizers see a write past them.
      std::vector<uint8_t> yPlane(width * height), u(cw * ch), v(cw * ch);
      platform::BottomUpBgrToI420(bgr.data(), stride, width, height,
                                  {yPlane.data(), u.data(), v.data(), width, cw});
      for (uint8_t value : yPlane) EXPECT_NEAR(value, c.want.y, 1) << width << "x" << height;
      for (uint8_t value : u) EXPECT_NEAR(value, c.want.u, 1) << width << "x" << height;
      for (uint8_t value : v) EXPECT_NEAR(value, c.want.v, 1) << width << "x" << height;
    }
  }
}

TEST(BgrToI420Test, TurnsRowsTopDownAndAveragesChroma) {
  // 2 x 2, bottom-up: the stored first row is the bottom one (black), the second white.
  const int stride = 8;
  std::vector<uint8_t> bgr(stride * 2, 0);
  for (int k = 0; k < 6; ++k) bgr[stride + k] = 255;
  uint8_t y[4], u, v;
  platform::BottomUpBgrToI420(bgr.data(), stride, 2, 2, {y, &u, &v, 2, 1});
  EXPECT_EQ(y[0], 235);
  EXPECT_EQ(y[1], 235);
  EXPECT_EQ(y[2], 16);
  EXPECT_EQ(y[3], 16);
  EXPECT_EQ(u, 128);
  EXPECT_EQ(v, 128);
}

}  // namespace
