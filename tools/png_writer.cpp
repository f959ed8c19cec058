/*
 * Writes 8-bit pixel rows to a PNG file through libpng's simplified API; both entry points share
 * one helper and pass it row order as the sign of the stride and colour order as the format, so no
 * pixels are rearranged beforehand.
 */
#include "tools/png_writer.h"

#include <png.h>

#include <cstring>

namespace {

int Write(const std::string& path, const uint8_t* pixels, int width, int height, int rowStride,
          png_uint_32 format) {
  if (pixels == nullptr || width <= 0 || height <= 0) return 0;
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = format;
  // The stride counts 8-bit components; a negative one says the buffer holds the bottom row first.
  int ok = png_image_write_to_file(&image, path.c_str(), 0, pixels, rowStride, nullptr);
  png_image_free(&image);
  return ok != 0 ? 1 : 0;
}

}  // namespace

int WritePngRgb(const std::string& path, const uint8_t* rgb, int width, int height) {
  return Write(path, rgb, width, height, width * 3, PNG_FORMAT_RGB);
}

int WritePngBottomUpBgr(const std::string& path, const uint8_t* bgr, int width, int height,
                        int stride) {
  // A smaller stride would make rows overlap: 800 pixels need at least 2400 bytes.
  if (stride < width * 3) return 0;
  return Write(path, bgr, width, height, -stride, PNG_FORMAT_BGR);
}
