// Decode throughput of the picture decoder against libjpeg-turbo's TurboJPEG API (BGR output,
// one thread), both measured in this run on the same baseline pictures made by cjpeg.
// Prints megapixels per second and the ratio ours / libjpeg-turbo for each picture, then the
// peak memory of a 4000 x 3000 decode against the size of its bitmap.
#include <sys/resource.h>
#include <sys/wait.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "image/dib.h"
#include "image/picture_source.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

void WritePhotoLikePpm(const fs::path& path, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 rng(42);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
      int noise = static_cast<int>(rng() % 17) - 8;
      int r = static_cast<int>(128 + 100 * std::sin(9.0 * fx + 3.0 * fy) + 20 * std::sin(90.0 * fx * fy)) + noise;
      int g = static_cast<int>(128 + 90 * std::cos(7.0 * fy - 4.0 * fx)) + noise;
      int b = static_cast<int>(220 * fx * (1 - fy) + 20) + noise;
      if (((x / 97) + (y / 71)) % 5 == 0) r = g = b = 30 + (x * 3 + y) % 200;
      uint8_t* px = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      int v[3] = {r, g, b};
      for (int c = 0; c < 3; ++c) px[c] = static_cast<uint8_t>(std::clamp(v[c], 0, 255));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

double OursSeconds(const fs::path& jpeg, int repeats) {
  double best = 1e9;
  PictureSource source(jpeg.string());
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    if (!source.Decode("0")) {
      std::fprintf(stderr, "our decode failed for %s\n", jpeg.c_str());
      std::exit(1);
    }
    source.Release();
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  source.Close();
  return best;
}

double TurboSeconds(const std::vector<uint8_t>& jpeg, int flags, int repeats) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height, &subsamp, &colorspace);
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    // Allocating the output is part of a decode, as it is for ours.
    std::unique_ptr<uint8_t[]> bgr(new uint8_t[static_cast<std::size_t>(width) * height * 3]);
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), bgr.get(), width, 0, height, TJPF_BGR,
                      flags) != 0) {
      std::fprintf(stderr, "libjpeg-turbo: %s\n", tjGetErrorStr2(handle));
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  tjDestroy(handle);
  return best;
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak memory of one decode, measured in a child process so that nothing else counts.
void ReportPeakMemory(const fs::path& jpeg, const char* label) {
  int pipe_fds[2];
  if (pipe(pipe_fds) != 0) return;
  pid_t child = fork();
  if (child == 0) {
    close(pipe_fds[0]);
    long before = MaxRssKb();
    PictureSource source(jpeg.string());
    long result[3] = {0, 0, 0};
    if (source.Decode("0")) {
      result[0] = MaxRssKb() - before;
      result[1] = static_cast<long>(source.GetDib()->GetSize());
    }
    if (write(pipe_fds[1], result, sizeof(result)) < 0) _exit(1);
    _exit(0);
  }
  close(pipe_fds[1]);
  long result[3] = {0, 0, 0};
  if (read(pipe_fds[0], result, sizeof(result)) != static_cast<ssize_t>(sizeof(result))) result[0] = 0;
  close(pipe_fds[0]);
  waitpid(child, nullptr, 0);
  double peak_mb = result[0] / 1024.0, bitmap_mb = result[1] / (1024.0 * 1024.0);
  std::printf("peak memory, 4000x3000 %s decode: %.1f MiB for a %.1f MiB bitmap (%.2f x the bitmap)\n", label, peak_mb,
              bitmap_mb, bitmap_mb > 0 ? peak_mb / bitmap_mb : 0.0);
}

}  // namespace

int main() {
  fs::path dir = fs::temp_directory_path() / ("brontavel-jpeg-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  struct Size {
    int width, height, repeats;
  } sizes[] = {{800, 600, 40}, {4000, 3000, 4}};
  struct Sampling {
    const char* name;
    const char* option;
  } samplings[] = {{"4:2:0", "2x2"}, {"4:2:2", "2x1"}, {"4:4:4", "1x1"}};
  const int qualities[] = {75, 95};

  std::printf("%-32s %9s %9s %7s %9s %7s\n", "picture (cjpeg)", "ours MP/s", "tj MP/s", "ratio", "tjfast", "ratio");
  double worst_default = 1e9, worst_fast = 1e9;
  fs::path peak_420, peak_444;
  for (const Size& size : sizes) {
    fs::path ppm = dir / "source.ppm";
    WritePhotoLikePpm(ppm, size.width, size.height);
    for (const Sampling& sampling : samplings) {
      for (int quality : qualities) {
        for (bool restart : {false, true}) {
          char name[96];
          std::snprintf(name, sizeof(name), "%dx%d %s q%d%s", size.width, size.height, sampling.name, quality,
                        restart ? " restart" : "");
          fs::path jpeg = dir / (std::to_string(size.width) + sampling.option + std::to_string(quality) +
                                 (restart ? "r" : "") + ".jpg");
          std::string command = "cjpeg -quality " + std::to_string(quality) + " -sample " + sampling.option +
                                (restart ? " -restart 1" : "") + " -outfile '" + jpeg.string() + "' '" + ppm.string() + "'";
          if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "cjpeg failed: %s\n", command.c_str());
            return 1;
          }
          std::vector<uint8_t> bytes = ReadAll(jpeg);
          double megapixels = size.width * static_cast<double>(size.height) / 1e6;
          // Warm both up, then take the best of several runs each, interleaved.
          OursSeconds(jpeg, 1);
          TurboSeconds(bytes, 0, 1);
          double ours = 1e9, turbo = 1e9, turbo_fast = 1e9;
          for (int round = 0; round < 3; ++round) {
            ours = std::min(ours, OursSeconds(jpeg, size.repeats));
            turbo = std::min(turbo, TurboSeconds(bytes, 0, size.repeats));
            turbo_fast = std::min(turbo_fast, TurboSeconds(bytes, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE, size.repeats));
          }
          double ratio = turbo / ours, ratio_fast = turbo_fast / ours;
          worst_default = std::min(worst_default, ratio);
          worst_fast = std::min(worst_fast, ratio_fast);
          std::printf("%-32s %9.1f %9.1f %7.2f %9.1f %7.2f\n", name, megapixels / ours, megapixels / turbo, ratio,
                      megapixels / turbo_fast, ratio_fast);
          std::fflush(stdout);
          if (size.width == 4000 && quality == 75 && !restart && sampling.option == std::string("2x2")) peak_420 = jpeg;
          if (size.width == 4000 && quality == 75 && !restart && sampling.option == std::string("1x1")) peak_444 = jpeg;
        }
      }
    }
  }
  std::printf("lowest ratio: %.2f against default flags, %.2f against TJFLAG_FASTDCT|TJFLAG_FASTUPSAMPLE\n",
              worst_default, worst_fast);
  if (!peak_420.empty()) ReportPeakMemory(peak_420, "4:2:0");
  if (!peak_444.empty()) ReportPeakMemory(peak_444, "4:4:4");
  fs::remove_all(dir);
  return 0;
}
