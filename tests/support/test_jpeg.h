#pragma once
// Small baseline JPEG files for the tests that go through the real decoder: a picture painted by
// a function of (x, y from the top), written as PPM and compressed with cjpeg.

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>

using RgbPainter = std::function<std::array<uint8_t, 3>(int x, int y)>;

// The path of dir/name.jpg, or empty when it could not be made (no cjpeg, no disk).
inline std::string MakeTestJpeg(const std::filesystem::path& dir, const std::string& name, int width,
                                int height, int quality, const RgbPainter& paint) {
  const std::filesystem::path ppm = dir / (name + ".ppm");
  const std::filesystem::path jpg = dir / (name + ".jpg");
  FILE* f = std::fopen(ppm.c_str(), "wb");
  if (f == nullptr) return {};
  std::fprintf(f, "P6\n%d %d\n255\n", width, height);
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) std::fwrite(paint(x, y).data(), 1, 3, f);
  std::fclose(f);
  const std::string command = "cjpeg -quality " + std::to_string(quality) + " -outfile '" +
                              jpg.string() + "' '" + ppm.string() + "'";
  return std::system(command.c_str()) == 0 ? jpg.string() : std::string();
}
