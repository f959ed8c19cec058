#pragma once
// Small pictures of every kind that pack meets, made by an encoder that is not pack's own, and
// the PNG files the tools write read back as RGB.

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

enum class JpegSampling { k444, k422, k420, kGray };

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

// The gradient as a JPEG at quality 85 (gray: a greyscale JPEG); empty when it cannot be made.
std::vector<unsigned char> MakeJpeg(int width, int height, JpegSampling sampling,
                                    bool progressive = false);

// A width x height PNG of one half-transparent grey (RGBA 0x80 0x80 0x80 0x80).
std::vector<unsigned char> MakePng(int width, int height);

struct RgbPicture {
  int width = 0, height = 0;
  std::vector<uint8_t> rgb;
  const uint8_t* At(int x, int y) const {
    return rgb.data() + (static_cast<std::size_t>(y) * width + x) * 3;
  }
};

// A PNG file as 8-bit RGB, top row first; false when it cannot be read.
bool ReadPng(const std::filesystem::path& path, RgbPicture& out);
