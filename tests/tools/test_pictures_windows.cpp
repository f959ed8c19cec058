// The Windows build has no codec library of its own to test with: the host's cjpeg and
// ImageMagick make and read the pictures, through the test shell.
#include <cstdio>
#include <filesystem>
#include <sstream>

#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"
#include "tests/tools/test_pictures.h"

namespace {

namespace fs = std::filesystem;

// A private folder for one conversion, removed afterwards.
class Workspace {
 public:
  Workspace() : m_path(test_support::MakeUniqueDirectory("brontavel-pictures-")) {}
  ~Workspace() {
    // The error_code overload keeps a failed removal from throwing out of the destructor. An empty
    // path means no folder was made.
    std::error_code ec;
    if (!m_path.empty()) fs::remove_all(m_path, ec);
  }
  const fs::path& Path() const { return m_path; }

 private:
  fs::path m_path;
};

}  // namespace

std::vector<unsigned char> MakeJpeg(int width, int height, JpegSampling sampling,
                                    bool progressive) {
  Workspace work;
  if (work.Path().empty()) return {};
  // cjpeg takes the luma sampling factors relative to chroma: 2x1 halves the colour columns
  // (4:2:2), and 2x2 halves the rows as well (4:2:0).
  const char* samplingOption = sampling == JpegSampling::k444   ? "-sample 1x1"
                               : sampling == JpegSampling::k422 ? "-sample 2x1"
                               : sampling == JpegSampling::k420 ? "-sample 2x2"
                                                                : "-grayscale";
  const std::vector<unsigned char> rgb = GradientRgb(width, height);
  const fs::path jpeg = test_support::EncodeWithCjpeg(
      work.Path(), "picture", width, height, rgb.data(),
      std::string("-quality 85 ") + samplingOption + (progressive ? " -progressive" : ""));
  // The bytes are read into the returned vector before work goes out of scope and deletes the
  // folder with the file.
  return jpeg.empty() ? std::vector<unsigned char>() : test_support::ReadBytes(jpeg.string());
}

std::vector<unsigned char> MakePng(int width, int height) {
  Workspace work;
  if (work.Path().empty()) return {};
  const std::string png = (work.Path() / "picture.png").string();
  // Alpha 0.502 * 255 rounds to 128, the 0x80 the header promises. PNG32 forces four 8-bit
  // channels, since ImageMagick could otherwise store a picture of one colour in a smaller format.
  // The quotes keep the shell away from the parentheses.
  if (test_support::RunCommand("convert -size " + std::to_string(width) + "x" +
                               std::to_string(height) +
                               " 'xc:rgba(128,128,128,0.502)' 'PNG32:" + png + "'") != 0) {
    return {};
  }
  return test_support::ReadBytes(png);
}

bool ReadPng(const std::filesystem::path& path, RgbPicture& out) {
  Workspace work;
  if (work.Path().empty()) return false;
  const std::string ppm = (work.Path() / "picture.ppm").string();
  if (test_support::RunCommand("convert '" + path.string() +
                               "' -depth 8 -type TrueColor 'PPM:" + ppm + "'") != 0) {
    return false;
  }
  const std::vector<unsigned char> bytes = test_support::ReadBytes(ppm);
  // "P6\n<width> <height>\n255\n" and the rows.
  std::istringstream header(std::string(bytes.begin(), bytes.end()));
  std::string magic;
  int maximum = 0;
  header >> magic >> out.width >> out.height >> maximum;
  // A failed extraction has to be caught here, before tellg, which would return -1. By now out may
  // already hold a new width and height, so it counts only when the result is true.
  if (magic != "P6" || maximum != 255 || !header) return false;
  // Exactly one whitespace byte parts the maximum from the pixels. For 80 x 60 the header text
  // ends at 12, so the rows start at 13 and the file needs at least 14413 bytes.
  const std::size_t start = static_cast<std::size_t>(header.tellg()) + 1;
  const std::size_t size = static_cast<std::size_t>(out.width) * out.height * 3;
  if (start + size > bytes.size()) return false;
  out.rgb.assign(bytes.begin() + static_cast<std::ptrdiff_t>(start),
                 bytes.begin() + static_cast<std::ptrdiff_t>(start + size));
  return true;
}
