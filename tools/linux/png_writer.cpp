#include "tools/picture_codec.h"

#include <png.h>

#include <cstring>

namespace {

std::vector<uint8_t> Encode(const uint8_t* pixels, int width, int height, int rowStride,
                            png_uint_32 format) {
  if (pixels == nullptr || width <= 0 || height <= 0) return {};
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The stride counts 8-bit components; a negative one says the buffer holds the bottom row first.
  // A first pass without memory gives the size.
  png_alloc_size_t size = 0;
  std::vector<uint8_t> png;
  if (png_image_write_to_memory(&image, nullptr, &size, 0, pixels, rowStride, nullptr) &&
      size > 0) {
    png.resize(size);
    if (!png_image_write_to_memory(&image, png.data(), &size, 0, pixels, rowStride, nullptr))
      png.clear();
    else
      png.resize(size);
  }
  png_image_free(&image);
  return png;
}

}  // namespace

std::vector<uint8_t> EncodePngRgb(const uint8_t* rgb, int width, int height) {
  return Encode(rgb, width, height, width * 3, PNG_FORMAT_RGB);
}

std::vector<uint8_t> EncodePngBottomUpBgr(const uint8_t* bgr, int width, int height, int stride) {
  if (stride < width * 3) return {};
  return Encode(bgr, width, height, -stride, PNG_FORMAT_BGR);
}
