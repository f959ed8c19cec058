#pragma once
// What both JPEG benchmarks measure the same way: a picture's bytes, and our decoder's best time.

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include "image/picture_source.h"

namespace bench {

inline std::vector<uint8_t> ReadAll(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// The best of `repeats` decodes of the picture through the player's own picture source.
inline double OursSeconds(const std::filesystem::path& jpeg, int repeats) {
  double best = 1e9;
  PictureSource source(jpeg.string());
  for (int i = 0; i < repeats; ++i) {
    const auto start = std::chrono::steady_clock::now();
    if (!source.Decode("0")) {
      std::fprintf(stderr, "our decode failed for %s\n", jpeg.string().c_str());
      std::exit(1);
    }
    source.Release();
    best = std::min(
        best, std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
  }
  source.Close();
  return best;
}

}  // namespace bench
