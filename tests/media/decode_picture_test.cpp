// The decoder only reports a missing restart marker; the player shows the box for it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "media/decode_picture.h"
#include "platform/message_box.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

using namespace test_support;

namespace {

TEST(DecodePicture, ShowsTheBoxOfABadRestartMarkerAndStillDecodes) {
  REQUIRE_TOOL("cjpeg");
  ScratchDir dir;
  std::string ppm = "P6\n32 16\n255\n";
  for (int i = 0; i < 32 * 16; ++i) ppm += std::string{char(i), char(i * 3), char(i * 5)};
  WriteText(dir / "a.ppm", ppm);
  // With 1x1 sampling an MCU is 8x8 pixels, so 32x16 gives 4 x 2 = 8 MCUs; a restart after each
  // puts seven markers between them, FFD0 to FFD6.
  ASSERT_EQ(RunCommand("cjpeg -sample 1x1 -restart 1B -outfile " + (dir / "r.jpg") + " " +
                       (dir / "a.ppm")),
            0);
  std::vector<unsigned char> jpeg = ReadBytes(dir / "r.jpg");
  bool broken = false;
  for (std::size_t i = 0; i + 1 < jpeg.size() && !broken; ++i) {
    // Entropy-coded data follows a literal FF with 00, so FF D2 there can only be the third
    // restart marker.
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xD2) {
      jpeg[i + 1] = 0x42;
      broken = true;
    }
  }
  ASSERT_TRUE(broken);
  WriteBytes(dir / "r.jpg", jpeg);

  std::vector<std::string> boxes;
  // The hook holds boxes by reference, so it has to be removed before boxes goes out of scope.
  platform::SetMessageBoxHook([&boxes](const std::string& text, const std::string& caption) {
    boxes.push_back(text + "|" + caption);
  });
  PictureSource picture(dir / "r.jpg");
  EXPECT_EQ(DecodePicture(picture, "0"), 1);
  platform::SetMessageBoxHook(nullptr);
  // FF42 is the marker as overwritten above; rs_int=1 agrees with the one-MCU interval given to
  // cjpeg.
  EXPECT_EQ(boxes, std::vector<std::string>{"Going Out value=FF42 rs_int=1|"});
  picture.Close();
}

}  // namespace
