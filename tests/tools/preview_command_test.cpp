// brontavel preview end to end: real JPEG files in, PNG files out, top row first.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"
#include "tests/tools/test_pictures.h"

namespace {

namespace fs = std::filesystem;

using Png = RgbPicture;

// Runs the transition and gallery previews on two synthetic JPEGs and checks the size, orientation
// and placement of the PNG frames. The pictures are made once for the whole suite and shared
// through static members, so tests must only read them and must write to output names of their own
// in the common folder. The folder has to exist before the pictures are made, and the check before
// each test stops it when either step failed.
class PreviewCommand : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    s_dir = test_support::MakeUniqueDirectory("brontavel-preview-");
    // Old: white over black (top half white). New: 400 x 600, fitted to 400 columns centred.
    s_old = MakeJpeg("old", 800, 600, [](int, int y) { return y < 300 ? 255 : 0; });
    // Centred on an 800-wide stage, a 400-wide picture covers columns 200 to 599, which is why the
    // frame test samples columns 100, 400 and 700.
    s_new = MakeJpeg("new", 400, 600, [](int, int) { return 128; });
  }
  static void TearDownTestSuite() {
    if (!s_dir.empty()) fs::remove_all(s_dir);
  }

  template <typename Grey>
  static std::string MakeJpeg(const char* name, int w, int h, Grey grey) {
    return MakeTestJpeg(s_dir, name, w, h, 95, [&](int x, int y) {
      // One value in all three channels keeps the picture neutral, so reading the red channel is
      // enough later.
      const uint8_t v = uint8_t(grey(x, y));
      return std::array<uint8_t, 3>{v, v, v};
    });
  }

  static int Run(const std::string& args) {
    return test_support::RunCommand(std::string(BRONTAVEL_BIN_DIR) + "/brontavel preview " + args +
                                    " 2>/dev/null");
  }

  void SetUp() override {
    REQUIRE_TOOL("cjpeg");
    ASSERT_FALSE(s_dir.empty()) << "no scratch folder";
    ASSERT_FALSE(s_old.empty() || s_new.empty()) << "cjpeg could not make the test pictures";
  }

  static inline fs::path s_dir;
  static inline std::string s_old, s_new;
};

TEST_F(PreviewCommand, WritesEveryFrameTopRowFirstWithThePicturesFittedToTheStage) {
  fs::path out = s_dir / "cut";
  ASSERT_EQ(Run("transition cut --steps 4 " + s_old + " " + s_new + " -o " + out.string()), 0);
  // Four steps give five frames, 000 to 004, since both the start and the end are written.
  for (int i = 0; i <= 4; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frame-%03d.png", i);
    EXPECT_TRUE(fs::exists(out / name)) << name;
  }
  Png first, last;
  ASSERT_TRUE(ReadPng(out / "frame-000.png", first));
  ASSERT_TRUE(ReadPng(out / "frame-004.png", last));
  ASSERT_EQ(first.width, 800);
  ASSERT_EQ(first.height, 600);
  // Limits such as 240 and 15, instead of 255 and 0, leave room for JPEG loss.
  EXPECT_GT(first.At(10, 10)[0], 240);  // the white half is on top
  EXPECT_LT(first.At(10, 590)[0], 15);
  EXPECT_LT(last.At(100, 300)[0], 15);  // black border left of the fitted new picture
  EXPECT_NEAR(last.At(400, 300)[0], 128, 3);
  EXPECT_LT(last.At(700, 300)[0], 15);
}

TEST_F(PreviewCommand, OneFrameOnlyAndTheGallery) {
  fs::path out = s_dir / "one";
  // Frame 8 of 8 steps is the last one and still valid; the bad-argument test refuses frame 5 of
  // 4.
  ASSERT_EQ(
      Run("transition 23 --steps 8 " + s_old + " " + s_new + " -o " + out.string() + " --frame 8"),
      0);
  EXPECT_TRUE(fs::exists(out / "frame-008.png"));
  EXPECT_FALSE(fs::exists(out / "frame-007.png"));

  fs::path sheet = s_dir / "sheet.png";
  ASSERT_EQ(Run("gallery " + s_old + " " + s_new + " -o " + sheet.string()), 0);
  Png png;
  ASSERT_TRUE(ReadPng(sheet, png));
  // Three cells of three thumbnails make nine across; at 200 pixels each that is 1800.
  EXPECT_GT(png.width, 3 * 200 * 3);  // three cells of three thumbnails across
}

TEST_F(PreviewCommand, BadArgumentsExitWith1) {
  const std::string pics = " " + s_old + " " + s_new;
  const std::string out = " -o " + (s_dir / "bad").string();
  // The first elements are spelled out as std::string because the list needs one common type.
  // Among the cases are a missing --steps, one picture where two are needed, and an option without
  // its value.
  for (const std::string& args :
       {std::string(""), std::string("slideshow"), "transition 59 --steps 4" + pics + out,
        "transition no-such-effect --steps 4" + pics + out, "transition 3" + pics + out,
        "transition 3 --steps -2" + pics + out, "transition 3 --steps x" + pics + out,
        "transition 3 --steps 4" + pics + out + " --frame 5",
        "transition 3 --steps 4 " + s_old + " /no/such.jpg" + out, "transition 3 --steps 4" + pics,
        "gallery " + s_old + out + "/x.png", "gallery" + pics + " -o"}) {
    EXPECT_EQ(Run(args), 1) << args;
  }
}

}  // namespace
