// The codec libraries the Linux tool is built on, used here as outside encoders and readers.
#include <png.h>
#include <turbojpeg.h>

#include <cstring>

#include "tests/tools/test_pictures.h"

std::vector<unsigned char> MakeJpeg(int width, int height, JpegSampling sampling,
                                    bool progressive) {
  const int subsampling = sampling == JpegSampling::k444   ? TJSAMP_444
                          : sampling == JpegSampling::k422 ? TJSAMP_422
                          : sampling == JpegSampling::k420 ? TJSAMP_420
                                                           : TJSAMP_GRAY;
  std::vector<unsigned char> rgb = GradientRgb(width, height);
  tjhandle encoder = tjInitCompress();
  // A null buffer with size zero tells TurboJPEG to allocate the output itself, so tjFree has to
  // release it. If the call leaves both untouched, the result is an empty vector.
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // The zero after width is the pitch: rows are packed with no padding, width * 3 bytes each, as
  // GradientRgb lays them out.
  tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, subsampling, 85,
              progressive ? TJFLAG_PROGRESSIVE : 0);
  std::vector<unsigned char> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(encoder);
  return jpeg;
}

std::vector<unsigned char> MakePng(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0x80);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  // With no memory to write to, libpng only reports the size it needs; the second call then
  // encodes into a buffer of that size and sets size to the bytes written.
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<unsigned char> png(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
  png.resize(size);
  return png;
}

bool ReadPng(const std::filesystem::path& path, RgbPicture& out) {
  png_image image;
  std::memset(&image, 0, sizeof image);
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format must be set before PNG_IMAGE_SIZE, which depends on it: 80 x 60 as RGB takes 14400
  // bytes.
  image.format = PNG_FORMAT_RGB;
  out.width = static_cast<int>(image.width);
  out.height = static_cast<int>(image.height);
  out.rgb.resize(PNG_IMAGE_SIZE(image));
  const bool ok = png_image_finish_read(&image, nullptr, out.rgb.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}
