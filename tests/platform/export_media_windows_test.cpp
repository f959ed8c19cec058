// What only the export uses is missing from the Windows build: each part refuses with its reason
// and hands back nothing half made.
#include <gtest/gtest.h>

#include "platform/clip_reader.h"
#include "platform/sound_decoder.h"
#include "platform/video_encoder.h"

namespace {

TEST(ExportMediaWindows, EachPartRefusesWithItsReason) {
  std::string error;
  EXPECT_EQ(platform::OpenClipReader("clip.avi", error), nullptr);
  EXPECT_NE(error.find("not available in the Windows build"), std::string::npos) << error;

  std::vector<int16_t> samples{1, 2};
  error.clear();
  EXPECT_FALSE(platform::DecodeClipSound("clip.avi", 48000, samples, error));
  EXPECT_TRUE(samples.empty());
  EXPECT_NE(error.find("not available in the Windows build"), std::string::npos) << error;

  samples = {1, 2};
  error.clear();
  EXPECT_FALSE(
      platform::DecodeSoundFile("tune.wav", platform::AudioFileType::kWave, 48000, samples, error));
  EXPECT_TRUE(samples.empty());
  EXPECT_EQ(error.rfind("cannot decode tune.wav: ", 0), 0u) << error;

  error.clear();
  EXPECT_EQ(platform::CreateVideoEncoder(stdout, {}, error), nullptr);
  EXPECT_NE(error.find("not available in the Windows build"), std::string::npos) << error;
}

}  // namespace
