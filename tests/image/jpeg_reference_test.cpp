// Pictures from encoders no one here wrote decode, agree with libjpeg-turbo's exact float
// transform, and decode to the same bytes on the plain and the fast paths.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "tests/image/image_fixtures.h"

using namespace image_test;

namespace {

struct Difference {
  int max = 0;
  double mean = 0;
};

// Our bitmap against an RGB decode over the picture's own area.
Difference Compare(const std::vector<uint8_t>& bitmap, const RgbImage& rgb) {
  Difference d;
  long total = 0;
  for (int y = 0; y < rgb.height; ++y) {
    for (int x = 0; x < rgb.width; ++x) {
      const uint8_t* ours = BitmapPixel(bitmap, x, y);
      const uint8_t* theirs = rgb.At(x, y);
      for (int c = 0; c < 3; ++c) {
        int diff = std::abs(ours[c] - theirs[2 - c]);
        d.max = std::max(d.max, diff);
        total += diff;
      }
    }
  }
  d.mean = static_cast<double>(total) / (3.0 * rgb.width * rgb.height);
  return d;
}

struct EncoderCase {
  const char* name;
  const char* cjpeg_options;  // null: FFmpeg
  const char* pix_fmt;
  int qscale;
  int width, height;
};

const EncoderCase kCases[] = {
    {"cjpeg_444_q95", "-quality 95 -sample 1x1", nullptr, 0, 161, 97},
    {"cjpeg_444_q50_opt", "-quality 50 -sample 1x1 -optimize", nullptr, 0, 128, 64},
    {"cjpeg_422_q75", "-quality 75 -sample 2x1", nullptr, 0, 100, 75},
    {"cjpeg_420_q90", "-quality 90 -sample 2x2", nullptr, 0, 285, 364},
    {"cjpeg_420_q30_restart", "-quality 30 -sample 2x2 -restart 3b", nullptr, 0, 130, 70},
    {"cjpeg_444_restart_rows", "-quality 80 -sample 1x1 -restart 1", nullptr, 0, 77, 41},
    {"cjpeg_420_q100_16bit", "-quality 100 -sample 2x2", nullptr, 0, 64, 48},
    {"cjpeg_411", "-quality 85 -sample 4x1", nullptr, 0, 96, 40},
    {"ffmpeg_420_q2", nullptr, "yuvj420p", 2, 176, 144},
    {"ffmpeg_422_q5", nullptr, "yuvj422p", 5, 120, 90},
    {"ffmpeg_444_q3", nullptr, "yuvj444p", 3, 96, 64},
};

}  // namespace

class EncoderMatrix : public ::testing::TestWithParam<EncoderCase> {};

TEST_P(EncoderMatrix, DecodesCloseToLibjpegAndIdenticallyOnBothPaths) {
  const EncoderCase& c = GetParam();
  std::filesystem::path dir = TempDir();
  RgbImage image = MakeTestImage(c.width, c.height, 7);
  std::filesystem::path jpeg = c.cjpeg_options
                                   ? EncodeWithCjpeg(dir, image, c.cjpeg_options, c.name)
                                   : EncodeWithFfmpeg(dir, image, c.pix_fmt, c.qscale, c.name);
  ASSERT_FALSE(jpeg.empty()) << "encoder failed for " << c.name;
  std::vector<uint8_t> bytes = ReadFile(jpeg);

  DecodeResult fast = DecodeBytes(bytes, false);
  ASSERT_EQ(fast.ok, 1) << c.name;
  EXPECT_EQ(fast.messages, 0);
  EXPECT_EQ(fast.width, c.width);
  EXPECT_EQ(BitmapWidth(fast.bitmap), (c.width + 7) / 8 * 8);
  EXPECT_EQ(BitmapHeight(fast.bitmap), c.height);

  DecodeResult reference = DecodeBytes(bytes, true);
  ASSERT_EQ(reference.ok, 1);
  EXPECT_TRUE(fast.bitmap == reference.bitmap) << "fast and plain paths differ for " << c.name;

  // Chroma is replicated here, so libjpeg compares without its smoothing upsampler.
  RgbImage exact = DecodeWithDjpeg(jpeg, "-dct float -nosmooth");
  ASSERT_EQ(exact.width, c.width);
  Difference d = Compare(fast.bitmap, exact);
  // The 16-bit transform is off by up to 3 in a sample; blue and red carry chroma errors
  // scaled by 1.772 and 1.402 on top of that.
  EXPECT_LE(d.max, 6) << c.name;
  // Quality 100 keeps all the fine noise, where the fixed-point errors add up most.
  EXPECT_LT(d.mean, 1.2) << c.name;
  std::filesystem::remove_all(dir);
}

INSTANTIATE_TEST_SUITE_P(Encoders, EncoderMatrix, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<EncoderCase>& info) {
                           return std::string(info.param.name);
                         });

TEST(JpegReference, GreyPictureIsWithinThreeOfTheExactTransform) {
  // Neutral colours: every channel is Y alone, so this measures the transform itself.
  std::filesystem::path dir = TempDir();
  RgbImage image = MakeTestImage(120, 88, 3);
  for (std::size_t i = 0; i < image.rgb.size(); i += 3)
    image.rgb[i + 1] = image.rgb[i + 2] = image.rgb[i];
  for (const char* quality : {"-quality 95", "-quality 75", "-quality 40"}) {
    std::filesystem::path jpeg =
        EncodeWithCjpeg(dir, image, std::string(quality) + " -sample 1x1", "grey");
    DecodeResult ours = DecodeBytes(ReadFile(jpeg), false);
    ASSERT_EQ(ours.ok, 1);
    Difference d = Compare(ours.bitmap, DecodeWithDjpeg(jpeg, "-dct float"));
    EXPECT_LE(d.max, 3) << quality;
  }
  std::filesystem::remove_all(dir);
}

TEST(JpegReference, RestartIntervalsDecodeToTheSameBitmap) {
  // Same coefficients with and without restart markers: identical bytes. 48 x 16 in 4:4:4 is
  // 6 x 2 MCUs, so every other MCU ends an interval, the last one included.
  std::filesystem::path dir = TempDir();
  RgbImage image = MakeTestImage(48, 16, 5);
  DecodeResult plain =
      DecodeBytes(ReadFile(EncodeWithCjpeg(dir, image, "-sample 1x1", "plain")), false);
  for (const char* restart : {"-restart 1b", "-restart 2b", "-restart 5b", "-restart 1"}) {
    std::vector<uint8_t> bytes =
        ReadFile(EncodeWithCjpeg(dir, image, std::string("-sample 1x1 ") + restart, "rst"));
    for (bool reference : {false, true}) {
      DecodeResult with = DecodeBytes(bytes, reference);
      ASSERT_EQ(with.ok, 1) << restart;
      EXPECT_EQ(with.messages, 0) << restart;
      EXPECT_TRUE(with.bitmap == plain.bitmap)
          << restart << (reference ? " plain path" : " fast path");
    }
  }
  std::filesystem::remove_all(dir);
}
