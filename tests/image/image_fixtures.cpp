/*
 * Builds synthetic pictures, stores them as binary PPM, turns them into JPEGs with command-line
 * tools, and decodes JPEGs two ways: in process through JpegDecoder and CDib, and through djpeg as
 * an outside reference. PPM files are the link to the tools: WritePpm feeds ffmpeg, and ReadPpm
 * takes djpeg's output back. A failed tool shows up as an empty path or an empty RgbImage, so
 * callers have to check. DecodeBytes changes the SIMD level held by the platform code during a
 * reference decode and puts it back afterwards. The Bitmap functions read the finished bitmap by
 * its header fields.
 */
#include "tests/image/image_fixtures.h"

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>

#include "image/dib.h"
#include "platform/cpu_features.h"
#include "tests/support/memory_file.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace image_test {

RgbImage MakeTestImage(int width, int height, unsigned seed) {
  RgbImage image;
  image.width = width;
  image.height = height;
  image.rgb.resize(static_cast<std::size_t>(width) * height * 3);
  // The generator's sequence is fixed by the standard but the distribution's is not, so one seed
  // repeats a picture only with the same standard library.
  std::mt19937 rng(seed);
  std::uniform_int_distribution<int> noise(-6, 6);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      double fx = static_cast<double>(x) / width, fy = static_cast<double>(y) / height;
      int r = static_cast<int>(128 + 110 * std::sin(6.0 * fx + 2.0 * fy));
      int g = static_cast<int>(128 + 100 * std::cos(4.0 * fy - 3.0 * fx));
      int b = static_cast<int>(255 * fx * fy);
      // A bright disc and a dark bar with hard edges.
      double dx = fx - 0.6, dy = fy - 0.4;
      // The radius is about 0.14 of the width and of the height, so the disc is an ellipse unless
      // the picture is square. With noise 250 can reach 256, one reason for the clamp below; blue
      // near 0 going negative is the other.
      if (dx * dx + dy * dy < 0.02) r = g = b = 250;
      if (fx > 0.15 && fx < 0.25) r = g = b = 12;
      uint8_t* px = &image.rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      // A braced list is evaluated left to right, which fixes the channel each noise value goes
      // to.
      int values[3] = {r + noise(rng), g + noise(rng), b + noise(rng)};
      for (int c = 0; c < 3; ++c)
        px[c] = static_cast<uint8_t>(values[c] < 0 ? 0 : values[c] > 255 ? 255 : values[c]);
    }
  }
  return image;
}

std::filesystem::path TempDir() { return test_support::MakeUniqueDirectory("brontavel-image-"); }

void WritePpm(const std::filesystem::path& path, const RgbImage& image) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << image.width << " " << image.height << "\n255\n";
  out.write(reinterpret_cast<const char*>(image.rgb.data()),
            static_cast<std::streamsize>(image.rgb.size()));
}

// A file that cannot be opened gives an empty vector, just like an empty file.
std::vector<uint8_t> ReadFile(const std::filesystem::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

void WriteFile(const std::filesystem::path& path, const std::vector<uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
}

RgbImage ReadPpm(const std::filesystem::path& path) {
  std::vector<uint8_t> bytes = ReadFile(path);
  RgbImage image;
  std::size_t pos = 0;
  int fields[3] = {0, 0, 0};
  int field = -1;  // the magic number first
  while (pos < bytes.size() && field < 3) {
    while (pos < bytes.size() && std::isspace(bytes[pos])) ++pos;
    std::size_t start = pos;
    while (pos < bytes.size() && !std::isspace(bytes[pos])) ++pos;
    if (field >= 0)
      fields[field] = std::atoi(std::string(bytes.begin() + static_cast<long>(start),
                                            bytes.begin() + static_cast<long>(pos))
                                    .c_str());
    ++field;
  }
  // Exactly one whitespace byte ends the header. Skipping more would swallow first samples that
  // happen to be 10 or 32.
  ++pos;
  image.width = fields[0];
  image.height = fields[1];
  std::size_t size = static_cast<std::size_t>(image.width) * image.height * 3;
  // With too few sample bytes rgb stays empty, although width and height keep the header's values.
  if (pos + size <= bytes.size())
    image.rgb.assign(bytes.begin() + static_cast<long>(pos),
                     bytes.begin() + static_cast<long>(pos + size));
  return image;
}

bool Run(const std::string& command) { return test_support::RunCommand(command) == 0; }

std::filesystem::path EncodeWithFfmpeg(const std::filesystem::path& dir, const RgbImage& image,
                                       const std::string& pix_fmt, int qscale,
                                       const std::string& name) {
  std::filesystem::path ppm = dir / (name + ".ppm");
  std::filesystem::path jpeg = dir / (name + ".jpg");
  WritePpm(ppm, image);
  if (!Run("ffmpeg -nostdin -loglevel error -y -i '" + ppm.string() + "' -c:v mjpeg -pix_fmt " +
           pix_fmt + " -q:v " + std::to_string(qscale) + " -frames:v 1 '" + jpeg.string() + "'")) {
    return {};
  }
  return jpeg;
}

RgbImage DecodeWithDjpeg(const std::filesystem::path& jpeg, const std::string& options) {
  std::filesystem::path ppm = jpeg;
  // "a.jpg" becomes "a.djpeg.ppm", which leaves the encoder's input "a.ppm" alone.
  ppm.replace_extension(".djpeg.ppm");
  if (!Run("djpeg " + options + " -pnm -outfile '" + ppm.string() + "' '" + jpeg.string() + "'"))
    return {};
  return ReadPpm(ppm);
}

DecodeResult DecodeBytes(const std::vector<uint8_t>& jpeg, bool reference, bool clear_planes) {
  DecodeResult result;
  std::FILE* stream = test_support::OpenMemoryFile(jpeg.data(), jpeg.size());
  if (!stream) return result;
  // Read before pinning, so that the caller's level can be restored at the end.
  const platform::SimdLevel level = platform::GetSimdLevel();
  if (reference) platform::PinSimdLevel(platform::SimdLevel::kScalar);
  {
    JpegDecoder decoder(stream);
    decoder.SetReferenceMode(reference);
    decoder.SetClearPlanes(clear_planes);
    result.ok = decoder.DecodeStream();
    result.failure = decoder.GetFailure();
    // Faults are collected before looking at ok, so a failed decode reports them too.
    for (const RestartFault& fault : decoder.GetRestartFaults()) {
      ++result.messages;
      result.last_message = DescribeRestartFault(fault);
    }
    if (result.ok) {
      result.width = decoder.GetWidth();
      result.height = decoder.GetHeight();
      CDib dib;
      int h = 0, v = 0;
      // The left side must run first: it fills h and v for the build. A picture that decodes but
      // gives no bitmap counts as failed.
      result.ok = decoder.GetChromaReplication(&h, &v) &&
                  dib.BuildFromPlanes(decoder.GetComponent(0).GetPlane(),
                                      decoder.GetComponent(1).GetPlane(),
                                      decoder.GetComponent(2).GetPlane(), h, v, decoder.GetWidth(),
                                      decoder.GetHeight());
      // Copied out because dib is destroyed at the end of this block.
      if (result.ok) result.bitmap.assign(dib.GetData(), dib.GetData() + dib.GetSize());
    }
  }
  if (reference) platform::PinSimdLevel(level);
  std::fclose(stream);
  return result;
}

namespace {
uint32_t Get32(const std::vector<uint8_t>& b, std::size_t at) {
  return static_cast<uint32_t>(b[at]) | static_cast<uint32_t>(b[at + 1]) << 8 |
         static_cast<uint32_t>(b[at + 2]) << 16 | static_cast<uint32_t>(b[at + 3]) << 24;
}
}  // namespace

int BitmapWidth(const std::vector<uint8_t>& bitmap) { return static_cast<int>(Get32(bitmap, 18)); }
int BitmapHeight(const std::vector<uint8_t>& bitmap) { return static_cast<int>(Get32(bitmap, 22)); }

const uint8_t* BitmapPixel(const std::vector<uint8_t>& bitmap, int x, int y) {
  int width = BitmapWidth(bitmap), height = BitmapHeight(bitmap);
  // Rows are padded to a multiple of 4 bytes: a width of 10 needs 30 bytes and takes 32. They are
  // stored bottom-up, so y = 0 is the last row.
  std::size_t row_size = static_cast<std::size_t>((width * 3 + 3) & ~3);
  return &bitmap[Get32(bitmap, 10) + static_cast<std::size_t>(height - 1 - y) * row_size +
                 static_cast<std::size_t>(x) * 3];
}

}  // namespace image_test
