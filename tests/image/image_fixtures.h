#pragma once
// Pictures for the image tests, made at run time by encoders that no one here wrote (cjpeg
// through tests/support, FFmpeg's MJPEG encoder) from generated images, and ways to look at
// what the decoder made.

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "image/jpeg_decoder.h"
#include "tests/support/test_jpeg.h"

namespace image_test {

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitized = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kSanitized = true;
#else
inline constexpr bool kSanitized = false;
#endif
#else
inline constexpr bool kSanitized = false;
#endif

struct RgbImage {
  int width = 0;
  int height = 0;
  std::vector<uint8_t> rgb;  // top-down, red first
  const uint8_t* At(int x, int y) const {
    return &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
  }
};

// Smooth colour gradients with some texture and sharp edges: something like a photograph.
RgbImage MakeTestImage(int width, int height, unsigned seed = 1);

// A fresh directory for one test.
std::filesystem::path TempDir();

void WritePpm(const std::filesystem::path& path, const RgbImage& image);
RgbImage ReadPpm(const std::filesystem::path& path);
std::vector<uint8_t> ReadFile(const std::filesystem::path& path);
void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes);

// Runs a shell command; true when it exited with 0.
bool Run(const std::string& command);

// cjpeg with the given options (the one JPEG maker of tests/support); empty on failure.
inline std::filesystem::path EncodeWithCjpeg(const std::filesystem::path& dir,
                                             const RgbImage& image, const std::string& options,
                                             const std::string& name) {
  return test_support::EncodeWithCjpeg(dir, name, image.width, image.height, image.rgb.data(),
                                       options);
}
// Encodes with FFmpeg's MJPEG encoder in the given pixel format (yuvj420p, yuvj422p, yuvj444p).
std::filesystem::path EncodeWithFfmpeg(const std::filesystem::path& dir, const RgbImage& image,
                                       const std::string& pix_fmt, int qscale,
                                       const std::string& name);
// djpeg with the given options, as an RGB image.
RgbImage DecodeWithDjpeg(const std::filesystem::path& jpeg, const std::string& options);

// What one decode made: the result and, on success, the bitmap file image.
struct DecodeResult {
  int ok = 0;
  JpegFailure failure = JpegFailure::kNone;
  int width = 0;  // decoder's picture width
  int height = 0;
  std::vector<uint8_t> bitmap;  // the CDib's block
  int messages = 0;
  std::string last_message;
};
// Decodes the bytes as the player does, straight through JpegDecoder and CDib, the colour
// conversion following the scan; `reference` decodes with the plain bit reader and scalar
// kernels and converts afterwards.
DecodeResult DecodeBytes(const std::vector<uint8_t>& jpeg, bool reference,
                         bool clear_planes = true);

// Pixel (x, y), y = 0 the top line, of a bitmap file image: blue, green, red.
const uint8_t* BitmapPixel(const std::vector<uint8_t>& bitmap, int x, int y);
int BitmapWidth(const std::vector<uint8_t>& bitmap);
int BitmapHeight(const std::vector<uint8_t>& bitmap);

}  // namespace image_test
