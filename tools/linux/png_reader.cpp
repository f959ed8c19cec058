/*
 * Decodes a PNG picture from memory to packed RGB rows through libpng's simplified interface,
 * asking the caller's check about the size between reading the header and allocating the pixels.
 */
#include <png.h>

#include "tools/picture_codec.h"

bool DecodePngRgb(const std::vector<unsigned char>& picture, PictureSizeCheck check,
                  std::vector<unsigned char>& rgb, int& width, int& height, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, picture.data(), picture.size())) {
    error = std::string("not a readable PNG picture: ") + image.message;
    return false;
  }
  if (!check(image.width, image.height, error)) {
    // Needed on this way out because png_image_finish_read, which otherwise releases the reader,
    // is not reached.
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  image.format = PNG_FORMAT_RGB;
  // PNG_IMAGE_SIZE depends on the format, so that is set first: 100 by 50 pixels in RGB give 15000
  // bytes.
  rgb.resize(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};  // transparent parts show the black of the stage
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    error = std::string("cannot decode the PNG picture: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}
