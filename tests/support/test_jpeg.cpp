/*
 * Turns pixels into a binary PPM file and has cjpeg compress it. MakeTestJpeg paints into one
 * buffer and hands it to EncodeWithCjpeg, whose empty path on failure becomes an empty string. The
 * PPM stays in dir beside the JPEG.
 */
#include "tests/support/test_jpeg.h"

#include <cstdio>
#include <vector>

#include "tests/support/run_command.h"

namespace test_support {

std::filesystem::path EncodeWithCjpeg(const std::filesystem::path& dir, const std::string& name,
                                      int width, int height, const uint8_t* rgb,
                                      const std::string& options) {
  const std::filesystem::path ppm = dir / (name + ".ppm");
  const std::filesystem::path jpeg = dir / (name + ".jpg");
  std::FILE* f = std::fopen(ppm.string().c_str(), "wb");
  if (f == nullptr) return {};
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  // Three bytes a pixel without row padding: 16 x 8 gives 384. Widening before multiplying keeps
  // the product out of int.
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  const bool written = std::fwrite(rgb, 1, bytes, f) == bytes;
  // fclose runs first, so a short write still closes the file, and it must finish before cjpeg
  // reads the PPM.
  if (std::fclose(f) != 0 || !written) return {};
  const std::string command =
      "cjpeg " + options + " -outfile '" + jpeg.string() + "' '" + ppm.string() + "'";
  std::string output;
  if (RunCommand(command, &output) != 0) return {};
  return jpeg;
}

}  // namespace test_support

std::string MakeTestJpeg(const std::filesystem::path& dir, const std::string& name, int width,
                         int height, int quality, const RgbPainter& paint) {
  std::vector<uint8_t> rgb;
  rgb.reserve(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  // Rows outside, columns inside: this is the order PPM stores pixels.
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const std::array<uint8_t, 3> pixel = paint(x, y);
      rgb.insert(rgb.end(), pixel.begin(), pixel.end());
    }
  }
  return test_support::EncodeWithCjpeg(dir, name, width, height, rgb.data(),
                                       "-quality " + std::to_string(quality))
      .string();
}
