// brontavel preview caption and the gallery's caption sheet, end to end.
#include <gtest/gtest.h>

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

// Runs the caption preview and the gallery's caption sheet through the built tool and inspects the
// PNG files by pixel. A picture that cannot be read becomes an empty vector, with the width left
// as it was, so the tests notice it as a wrong size. The fixture makes one dark grey JPEG per
// test, and the tests point the tool at output names that do not exist yet, which lets the refusal
// test prove that nothing was created.
std::vector<uint8_t> ReadPngRgb(const fs::path& path, int* width = nullptr) {
  RgbPicture picture;
  if (!ReadPng(path, picture)) return {};
  if (width) *width = picture.width;
  return picture.rgb;
}

class PreviewCaption : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("cjpeg");
    ASSERT_TRUE(m_dir.ok());
    // A flat grey of 60 is dark enough that the background can never be counted as red text.
    m_picture = MakeTestJpeg(m_dir.path(), "grey", 800, 600, 90, [](int, int) {
      return std::array<uint8_t, 3>{60, 60, 60};
    });
    ASSERT_FALSE(m_picture.empty());
  }
  int Preview(const std::string& args) {
    // Error output is thrown away, so these tests judge the exit code and the files only.
    return test_support::RunCommand(std::string(BRONTAVEL_BIN_DIR) + "/brontavel preview " + args +
                                    " 2>/dev/null");
  }
  test_support::ScratchDir m_dir;
  std::string m_picture;
};

TEST_F(PreviewCaption, WritesTheThirtyThreeStepsOfTheCaptionStep) {
  const fs::path out = m_dir.path() / "steps";
  // The line break in the text is a real one inside the single quotes. The quotes around the
  // colour are needed as well: an unquoted # at the start of a word begins a shell comment.
  ASSERT_EQ(Preview("caption wipe-from-left " + m_picture + " -o " + out.string() +
                    " --text 'Hello\nworld' --x 100 --y 200 --height -60 --weight 700 "
                    "--color '#FF0000' --align center --spacing 120 --shadow --italic"),
            0);
  int files = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    ++files;
    EXPECT_EQ(entry.path().extension(), ".png") << entry.path();
  }
  // Steps 0 to 32 inclusive make 33 files, and a stray file in the folder would raise the count.
  EXPECT_EQ(files, 33);
  const auto first = ReadPngRgb(out / "step-00.png");
  const auto middle = ReadPngRgb(out / "step-16.png");
  const auto last = ReadPngRgb(out / "step-32.png");
  ASSERT_EQ(first.size(), 800u * 600 * 3);
  EXPECT_NE(first, middle);
  EXPECT_NE(middle, last);
  // Red text over the grey picture in the last step, nothing yet in the first.
  auto reds = [](const std::vector<uint8_t>& rgb) {
    int n = 0;
    // Adds one for each pixel with strong red and little green; white fails on green, and the grey
    // of 60 fails on both.
    for (std::size_t i = 0; i < rgb.size(); i += 3) n += rgb[i] > 200 && rgb[i + 1] < 60;
    return n;
  };
  EXPECT_EQ(reds(first), 0);
  EXPECT_GT(reds(last), 500);
}

TEST_F(PreviewCaption, RefusesBadArgumentsWithoutWritingAnything) {
  const fs::path out = m_dir.path() / "none";
  // The cases are, in order, an unknown name, an effect past the table, no text, a colour that is
  // not hexadecimal, a text of 300 characters and a missing picture.
  for (const std::string& args :
       {"caption no-such-effect " + m_picture + " -o " + out.string() + " --text x",
        "caption 28 " + m_picture + " -o " + out.string() + " --text x",
        "caption 3 " + m_picture + " -o " + out.string(),
        "caption 3 " + m_picture + " -o " + out.string() + " --text x --color red",
        "caption 3 " + m_picture + " -o " + out.string() + " --text " + std::string(300, 'y'),
        "caption 3 /no/such.jpg -o " + out.string() + " --text x"}) {
    EXPECT_EQ(Preview(args), 1) << args;
    // The folder itself must not appear either, so arguments have to be checked before it is made.
    EXPECT_FALSE(fs::exists(out)) << args;
  }
}

TEST_F(PreviewCaption, TheGalleryDrawsACaptionSheet) {
  const fs::path sheet = m_dir.path() / "captions.png";
  ASSERT_EQ(Preview("gallery " + m_picture + " " + m_picture + " -o " +
                    (m_dir.path() / "gallery.png").string() + " --captions " + sheet.string()),
            0);
  int width = 0;
  EXPECT_FALSE(ReadPngRgb(sheet, &width).empty());
  EXPECT_GT(width, 1000);
  // A finished sheet leaves no partial file beside it.
  EXPECT_FALSE(fs::exists(sheet.string() + ".part"));
}

}  // namespace
