// Decode throughput of the picture decoder against libjpeg-turbo's TurboJPEG API (BGR output,
// one thread), both measured in this run on the same baseline pictures: synthetic ones made by
// cjpeg, and camera-like ones (fine texture and sensor noise, 4000 x 3000 and 6000 x 4000)
// made in memory by TurboJPEG's encoder.
//
// TurboJPEG is measured twice: with a fresh output buffer per decode, and decoding into one
// warmed buffer that it reuses, as a viewer keeps its output buffer. The second is the fair
// reference: a fresh buffer of 36 MB comes from a new mapping and pays a page fault per 4 KiB.
// The goal and the lowest ratios are taken against the reused buffer, with the default flags
// and with the fast ones (TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE). Then the peak memory of a
// 4000 x 3000 decode against the size of its bitmap.
//
// `bench_jpeg --only TEXT` measures only the pictures whose name contains TEXT (for profiling one
// of them); the peak memory lines are then left out. `bench_jpeg --keep DIR` leaves the pictures
// in DIR with a list of them, pictures.txt, from which the Windows build's bench_jpeg measures the
// same pictures against the system's decoder there.
#include <sys/resource.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "bench/jpeg_bench_ours.h"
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
      int r = static_cast<int>(128 + 100 * std::sin(9.0 * fx + 3.0 * fy) +
                               20 * std::sin(90.0 * fx * fy)) +
              noise;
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

using bench::OursSeconds;
using bench::ReadAll;

// `reused`: one output buffer, written once before timing and used by every decode; otherwise a
// fresh buffer per decode, its allocation counted as part of the decode (as it is for ours).
double TurboSeconds(const std::vector<uint8_t>& jpeg, int flags, int repeats, bool reused) {
  tjhandle handle = tjInitDecompress();
  int width = 0, height = 0, subsamp = 0, colorspace = 0;
  tjDecompressHeader3(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), &width, &height,
                      &subsamp, &colorspace);
  const std::size_t bytes = static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3;
  std::unique_ptr<uint8_t[]> kept;
  if (reused) {
    kept.reset(new uint8_t[bytes]);
    std::memset(kept.get(), 0, bytes);
  }
  double best = 1e9;
  for (int i = 0; i < repeats; ++i) {
    auto start = Clock::now();
    std::unique_ptr<uint8_t[]> fresh;
    if (!reused) fresh.reset(new uint8_t[bytes]);
    uint8_t* bgr = reused ? kept.get() : fresh.get();
    if (tjDecompress2(handle, jpeg.data(), static_cast<unsigned long>(jpeg.size()), bgr, width, 0,
                      height, TJPF_BGR, flags) != 0) {
      std::fprintf(stderr, "libjpeg-turbo: %s\n", tjGetErrorStr2(handle));
      std::exit(1);
    }
    best = std::min(best, std::chrono::duration<double>(Clock::now() - start).count());
  }
  tjDestroy(handle);
  return best;
}

// Something like a camera's photograph: soft light and colour, surfaces with fine texture at
// several scales, a few hard edges, and sensor noise in every channel. RGB, top line first.
std::vector<uint8_t> MakeCameraLikeRgb(int width, int height, uint32_t seed) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 3);
  auto hash = [seed](uint32_t x, uint32_t y) {
    uint32_t h = x * 0x8DA6B343u ^ y * 0xD8163841u ^ seed * 0xCB1AB31Fu;
    h ^= h >> 13;
    h *= 0x5BD1E995u;
    return h ^ (h >> 15);
  };
  // Value noise on a lattice of `cell` pixels, bilinear between lattice points: -1 to 1.
  auto lattice = [&hash](int x, int y, int cell, uint32_t salt) {
    int cx = x / cell, cy = y / cell;
    double fx = static_cast<double>(x % cell) / cell, fy = static_cast<double>(y % cell) / cell;
    auto at = [&](int i, int j) {
      return static_cast<double>(
                 hash(static_cast<uint32_t>(cx + i) + salt, static_cast<uint32_t>(cy + j)) &
                 0xFFFF) /
                 32767.5 -
             1.0;
    };
    double top = at(0, 0) + (at(1, 0) - at(0, 0)) * fx;
    double bottom = at(0, 1) + (at(1, 1) - at(0, 1)) * fx;
    return top + (bottom - top) * fy;
  };
  std::mt19937 rng(seed);
  std::normal_distribution<double> grain(0.0, 6.0);
  for (int y = 0; y < height; ++y) {
    double fy = static_cast<double>(y) / height;
    for (int x = 0; x < width; ++x) {
      double fx = static_cast<double>(x) / width;
      // Light and colour of the scene.
      double light = 0.55 + 0.35 * std::sin(2.1 * fx + 1.3 * fy) + 0.15 * lattice(x, y, 509, 1);
      double warm = 0.5 + 0.4 * lattice(x, y, 733, 2);
      // Texture: foliage, fabric and stone at a few scales.
      double texture =
          0.50 * lattice(x, y, 37, 3) + 0.35 * lattice(x, y, 9, 4) + 0.30 * lattice(x, y, 2, 5);
      // Fine regular detail in some regions (brickwork, a fence).
      if (lattice(x, y, 401, 6) > 0.3) texture += 0.35 * (((x / 6 + y / 4) & 1) ? 1.0 : -1.0);
      double base = 255.0 * light * (0.8 + 0.25 * texture);
      // A dark window frame with hard edges.
      if ((x % 997) < 23 || (y % 811) < 17) base *= 0.15;
      double channels[3] = {base * (0.75 + 0.35 * warm), base * (0.9 + 0.1 * lattice(x, y, 61, 7)),
                            base * (1.05 - 0.35 * warm)};
      uint8_t* px = &rgb[(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                          static_cast<std::size_t>(x)) *
                         3];
      double shared = grain(rng);
      for (int c = 0; c < 3; ++c) {
        double v = channels[c] + shared + 0.6 * grain(rng);
        px[c] = static_cast<uint8_t>(std::clamp(static_cast<int>(v + 0.5), 0, 255));
      }
    }
  }
  return rgb;
}

std::vector<uint8_t> CompressWithTurbo(const std::vector<uint8_t>& rgb, int width, int height,
                                       int subsamp, int quality) {
  tjhandle handle = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  if (tjCompress2(handle, rgb.data(), width, 0, height, TJPF_RGB, &out, &size, subsamp, quality,
                  0) != 0) {
    std::fprintf(stderr, "libjpeg-turbo: %s\n", tjGetErrorStr2(handle));
    std::exit(1);
  }
  std::vector<uint8_t> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(handle);
  return jpeg;
}

void WriteAll(const fs::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

struct Ratios {
  double fresh = 1e9, reused = 1e9, reused_fast = 1e9;
};

// Times one picture, prints its line and folds its ratios into `worst`.
void MeasurePicture(const char* name, const fs::path& jpeg, const std::vector<uint8_t>& bytes,
                    int width, int height, int repeats, Ratios* worst, std::FILE* list) {
  if (list)
    std::fprintf(list, "%s\t%d\t%d\t%d\t%s\n", jpeg.filename().string().c_str(), width, height,
                 repeats, name);
  double megapixels = width * static_cast<double>(height) / 1e6;
  // Warm each up, then take the best of several runs each, interleaved.
  OursSeconds(jpeg, 1);
  TurboSeconds(bytes, 0, 1, false);
  TurboSeconds(bytes, 0, 1, true);
  double ours = 1e9, fresh = 1e9, reused = 1e9, reused_fast = 1e9;
  for (int round = 0; round < 3; ++round) {
    ours = std::min(ours, OursSeconds(jpeg, repeats));
    fresh = std::min(fresh, TurboSeconds(bytes, 0, repeats, false));
    reused = std::min(reused, TurboSeconds(bytes, 0, repeats, true));
    reused_fast = std::min(
        reused_fast, TurboSeconds(bytes, TJFLAG_FASTDCT | TJFLAG_FASTUPSAMPLE, repeats, true));
  }
  Ratios r{fresh / ours, reused / ours, reused_fast / ours};
  worst->fresh = std::min(worst->fresh, r.fresh);
  worst->reused = std::min(worst->reused, r.reused);
  worst->reused_fast = std::min(worst->reused_fast, r.reused_fast);
  std::printf("%-34s %8.1f | %8.1f %6.2f | %8.1f %6.2f | %8.1f %6.2f\n", name, megapixels / ours,
              megapixels / fresh, r.fresh, megapixels / reused, r.reused, megapixels / reused_fast,
              r.reused_fast);
  std::fflush(stdout);
}

long MaxRssKb() {
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  return usage.ru_maxrss;
}

// Peak memory of one decode, measured in a fresh run of this program (--peak-memory FILE), so
// that nothing else counts: not the other pictures, nor the blocks this process keeps for reuse.
int MeasurePeakMemory(const char* jpeg) {
  long before = MaxRssKb();
  PictureSource source{std::string(jpeg)};
  long peak = 0, bitmap = 0;
  if (source.Decode("0")) {
    peak = MaxRssKb() - before;
    bitmap = static_cast<long>(source.GetDib()->GetSize());
  }
  std::printf("%ld %ld\n", peak, bitmap);
  return peak > 0 ? 0 : 1;
}

void ReportPeakMemory(const fs::path& jpeg, const char* label) {
  char self[4096];
  ssize_t length = readlink("/proc/self/exe", self, sizeof(self) - 1);
  if (length <= 0) return;
  self[length] = '\0';
  std::string command = std::string("'") + self + "' --peak-memory '" + jpeg.string() + "'";
  std::FILE* child = popen(command.c_str(), "r");
  if (!child) return;
  long peak_kb = 0, bitmap_bytes = 0;
  if (std::fscanf(child, "%ld %ld", &peak_kb, &bitmap_bytes) != 2) peak_kb = bitmap_bytes = 0;
  pclose(child);
  double peak_mb = peak_kb / 1024.0, bitmap_mb = bitmap_bytes / (1024.0 * 1024.0);
  std::printf(
      "peak memory, 4000x3000 %s decode: %.1f MiB for a %.1f MiB bitmap (%.2f x the bitmap)\n",
      label, peak_mb, bitmap_mb, bitmap_mb > 0 ? peak_mb / bitmap_mb : 0.0);
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::string(argv[1]) == "--peak-memory") return MeasurePeakMemory(argv[2]);
  const std::string only = argc == 3 && std::string(argv[1]) == "--only" ? argv[2] : "";
  const std::string keep = argc == 3 && std::string(argv[1]) == "--keep" ? argv[2] : "";
  auto wanted = [&only](const char* name) {
    return only.empty() || std::string(name).find(only) != std::string::npos;
  };
  fs::path dir = !keep.empty() ? fs::path(keep)
                               : fs::temp_directory_path() /
                                     ("brontavel-jpeg-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  std::FILE* list = keep.empty() ? nullptr : std::fopen((dir / "pictures.txt").c_str(), "w");
  struct Size {
    int width, height, repeats;
  } sizes[] = {{800, 600, 30}, {4000, 3000, 2}};
  struct Sampling {
    const char* name;
    const char* option;
  } samplings[] = {{"4:2:0", "2x2"}, {"4:2:2", "2x1"}, {"4:4:4", "1x1"}};
  const int qualities[] = {75, 95};

  std::printf("%-34s %8s | %15s | %15s | %15s\n", "", "ours", "tj fresh buffer", "tj reused buffer",
              "tj reused, fast");
  std::printf("%-34s %8s | %8s %6s | %8s %6s | %8s %6s\n", "picture", "MP/s", "MP/s", "ratio",
              "MP/s", "ratio", "MP/s", "ratio");
  Ratios worst;
  fs::path peak_420, peak_444;
  for (const Size& size : sizes) {
    fs::path ppm = dir / "source.ppm";
    WritePhotoLikePpm(ppm, size.width, size.height);
    for (const Sampling& sampling : samplings) {
      for (int quality : qualities) {
        for (bool restart : {false, true}) {
          char name[96];
          std::snprintf(name, sizeof(name), "%dx%d %s q%d%s (cjpeg)", size.width, size.height,
                        sampling.name, quality, restart ? " restart" : "");
          if (!wanted(name)) continue;
          fs::path jpeg = dir / (std::to_string(size.width) + sampling.option +
                                 std::to_string(quality) + (restart ? "r" : "") + ".jpg");
          std::string command = "cjpeg -quality " + std::to_string(quality) + " -sample " +
                                sampling.option + (restart ? " -restart 1" : "") + " -outfile '" +
                                jpeg.string() + "' '" + ppm.string() + "'";
          if (std::system(command.c_str()) != 0) {
            std::fprintf(stderr, "cjpeg failed: %s\n", command.c_str());
            return 1;
          }
          MeasurePicture(name, jpeg, ReadAll(jpeg), size.width, size.height, size.repeats, &worst,
                         list);
          if (size.width == 4000 && quality == 75 && !restart &&
              sampling.option == std::string("2x2"))
            peak_420 = jpeg;
          if (size.width == 4000 && quality == 75 && !restart &&
              sampling.option == std::string("1x1"))
            peak_444 = jpeg;
        }
      }
    }
  }
  struct Camera {
    int width, height, subsamp, quality, repeats;
    const char* sampling;
  } cameras[] = {{4000, 3000, TJSAMP_420, 85, 2, "4:2:0"},
                 {4000, 3000, TJSAMP_422, 92, 2, "4:2:2"},
                 {6000, 4000, TJSAMP_420, 90, 1, "4:2:0"},
                 {6000, 4000, TJSAMP_444, 88, 1, "4:4:4"}};
  for (const Camera& camera : cameras) {
    char name[96];
    std::snprintf(name, sizeof(name), "%dx%d %s q%d (camera-like)", camera.width, camera.height,
                  camera.sampling, camera.quality);
    if (!wanted(name)) continue;
    std::vector<uint8_t> rgb =
        MakeCameraLikeRgb(camera.width, camera.height, static_cast<uint32_t>(camera.quality));
    std::vector<uint8_t> bytes =
        CompressWithTurbo(rgb, camera.width, camera.height, camera.subsamp, camera.quality);
    fs::path jpeg = dir / ("camera" + std::to_string(camera.width) + "-" +
                           std::to_string(camera.quality) + ".jpg");
    WriteAll(jpeg, bytes);
    MeasurePicture(name, jpeg, bytes, camera.width, camera.height, camera.repeats, &worst, list);
  }
  std::printf(
      "lowest ratio against the reused buffer: %.2f with default flags (goal 1.25), %.2f with "
      "TJFLAG_FASTDCT|TJFLAG_FASTUPSAMPLE (goal 1.00)%s\n",
      worst.reused, worst.reused_fast,
      worst.reused >= 1.25 && worst.reused_fast >= 1.0 ? "" : ": goal not met");
  std::printf("lowest ratio against a fresh buffer per decode: %.2f with default flags\n",
              worst.fresh);
  if (!only.empty()) peak_420 = peak_444 = fs::path();
  if (!peak_420.empty()) ReportPeakMemory(peak_420, "4:2:0");
  if (!peak_444.empty()) ReportPeakMemory(peak_444, "4:4:4");
  if (list)
    std::fclose(list);
  else
    fs::remove_all(dir);
  return 0;
}
