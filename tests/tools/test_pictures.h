#pragma once
// Small pictures of every kind that pack meets, made with the codec libraries.

#include <png.h>
#include <turbojpeg.h>

#include <string>
#include <vector>

inline std::vector<unsigned char> GradientRgb(int width, int height) {
  std::vector<unsigned char> rgb(static_cast<std::size_t>(width) * height * 3);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      unsigned char* p = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      p[0] = static_cast<unsigned char>(x * 255 / width);
      p[1] = static_cast<unsigned char>(y * 255 / height);
      p[2] = static_cast<unsigned char>((x + y) & 0xFF);
    }
  }
  return rgb;
}

// subsampling TJSAMP_GRAY makes a greyscale JPEG; flags may ask for TJFLAG_PROGRESSIVE.
inline std::vector<unsigned char> MakeJpeg(int width, int height, int subsampling, int flags = 0) {
  std::vector<unsigned char> rgb = GradientRgb(width, height);
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, subsampling, 85, flags);
  std::vector<unsigned char> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(encoder);
  return jpeg;
}

inline std::vector<unsigned char> MakePng(int width, int height) {
  std::vector<unsigned char> rgba(static_cast<std::size_t>(width) * height * 4, 0x80);
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(width);
  image.height = static_cast<png_uint_32>(height);
  image.format = PNG_FORMAT_RGBA;
  png_alloc_size_t size = 0;
  png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr);
  std::vector<unsigned char> png(size);
  png_image_write_to_memory(&image, png.data(), &size, 0, rgba.data(), 0, nullptr);
  png.resize(size);
  return png;
}
