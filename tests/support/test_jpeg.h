#pragma once
// Baseline JPEG files for the tests that go through the real decoder, made by an encoder that no
// one here wrote: a picture given as top-down RGB bytes (or painted by a function of x and y from
// the top), written as PPM and compressed with cjpeg. Tests that call these start with
// REQUIRE_TOOL("cjpeg").

#include <array>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <string>

namespace test_support {

// dir/name.jpg from `width` x `height` RGB pixels (red first, top line first) and the given
// cjpeg options ("-quality 90 -sample 2x2 -restart 1"); an empty path when cjpeg failed.
std::filesystem::path EncodeWithCjpeg(const std::filesystem::path& dir, const std::string& name,
                                      int width, int height, const uint8_t* rgb,
                                      const std::string& options);

}  // namespace test_support

using RgbPainter = std::function<std::array<uint8_t, 3>(int x, int y)>;

// The path of dir/name.jpg at the given quality, or empty when it could not be made.
std::string MakeTestJpeg(const std::filesystem::path& dir, const std::string& name, int width,
                         int height, int quality, const RgbPainter& paint);
