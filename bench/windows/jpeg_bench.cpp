// Decode throughput of the picture decoder against the JPEG decoder of the Windows Imaging
// Component, the one a Windows program decodes JPEG with, both measured in this run on the same
// pictures: those that the Linux build's `bench_jpeg --keep DIR` made and listed in
// DIR/pictures.txt (a file, its width, height and repeat count, its name; tab-separated).
//
//   bench_jpeg DIR
//
// The system's decoder is given every advantage: one factory for the whole run, the picture's
// bytes already in memory behind a stream over memory, the JPEG decoder asked for by name, and
// the frame copied in its own blue-green-red layout into one warmed output buffer that every
// decode reuses. Ours decodes from the file, as the player does, its allocations counted.
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "bench/jpeg_bench_ours.h"
#include "image/picture_source.h"
#include "tools/windows/wic_jpeg_decoder.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

struct Picture {
  std::string file, name;
  int width = 0, height = 0, repeats = 1;
};

std::vector<Picture> ReadList(const fs::path& list) {
  std::vector<Picture> pictures;
  std::ifstream in(list);
  std::string line;
  while (std::getline(in, line)) {
    std::istringstream fields(line);
    Picture p;
    std::string width, height, repeats;
    if (std::getline(fields, p.file, '\t') && std::getline(fields, width, '\t') &&
        std::getline(fields, height, '\t') && std::getline(fields, repeats, '\t') &&
        std::getline(fields, p.name)) {
      p.width = std::atoi(width.c_str());
      p.height = std::atoi(height.c_str());
      p.repeats = std::max(1, std::atoi(repeats.c_str()));
      pictures.push_back(p);
    }
  }
  return pictures;
}

using bench::OursSeconds;
using bench::ReadAll;

double WicSeconds(WicJpegDecoder& decoder, const std::vector<uint8_t>& jpeg, uint8_t* bgr,
                  int stride, int height, int repeats) {
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    std::string error;
    auto start = Clock::now();
    if (!decoder.DecodeBgr(jpeg.data(), jpeg.size(), bgr, stride, height, error)) {
      std::fprintf(stderr, "the system's decoder failed: %s\n", error.c_str());
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  return best;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr,
                 "usage: bench_jpeg DIR  (DIR made by the Linux build's bench_jpeg --keep DIR)\n");
    return 2;
  }
  const fs::path dir = argv[1];
  const std::vector<Picture> pictures = ReadList(dir / "pictures.txt");
  if (pictures.empty()) {
    std::fprintf(stderr, "no pictures listed in %s\n", (dir / "pictures.txt").string().c_str());
    return 1;
  }
  WicJpegDecoder decoder;
  std::string error;
  if (!decoder.Ready(error)) {
    std::fprintf(stderr, "%s\n", error.c_str());
    return 1;
  }
  std::printf("%-34s %8s | %15s\n", "", "ours", "WIC, reused");
  std::printf("%-34s %8s | %8s %6s\n", "picture", "MP/s", "MP/s", "ratio");
  double worst = 1e9;
  for (const Picture& picture : pictures) {
    const fs::path path = dir / picture.file;
    const std::vector<uint8_t> bytes = ReadAll(path);
    int width = 0, height = 0;
    if (!decoder.ReadSize(bytes.data(), bytes.size(), width, height, error)) {
      std::fprintf(stderr, "%s: %s\n", path.string().c_str(), error.c_str());
      return 1;
    }
    const int stride = (width * 3 + 3) & ~3;
    std::vector<uint8_t> bgr(static_cast<std::size_t>(stride) * static_cast<std::size_t>(height));
    std::memset(bgr.data(), 0, bgr.size());
    // Warm each up, then take the best of several runs each, interleaved.
    OursSeconds(path, 1);
    WicSeconds(decoder, bytes, bgr.data(), stride, height, 1);
    double ours = 1e9, wic = 1e9;
    for (int round = 0; round < 3; ++round) {
      ours = std::min(ours, OursSeconds(path, picture.repeats));
      wic = std::min(wic, WicSeconds(decoder, bytes, bgr.data(), stride, height, picture.repeats));
    }
    const double megapixels = width * static_cast<double>(height) / 1e6;
    const double ratio = wic / ours;
    worst = std::min(worst, ratio);
    std::printf("%-34s %8.1f | %8.1f %6.2f\n", picture.name.c_str(), megapixels / ours,
                megapixels / wic, ratio);
    std::fflush(stdout);
  }
  std::printf("lowest ratio against the system's decoder (WIC, reused buffer): %.2f\n", worst);
  return 0;
}
