#include "tools/picture_reencode.h"

#include <png.h>
#include <turbojpeg.h>

#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/jpeg_frame_header.h"

namespace {

constexpr int kQuality = 95;
constexpr long long kLargestPixelCount = 64LL * 1024 * 1024;
constexpr int kLargestSide = 65535;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

// Reads up to `limit` bytes from the start of the file.
bool ReadStart(const std::string& path, std::size_t limit, std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  bytes.resize(limit);
  std::size_t got = std::fread(bytes.data(), 1, limit, file.get());
  bytes.resize(got);
  return !std::ferror(file.get());
}

bool SizeAcceptable(int width, int height, std::string& error) {
  if (width <= 0 || height <= 0 || width > kLargestSide || height > kLargestSide ||
      static_cast<long long>(width) * height > kLargestPixelCount) {
    error = "the picture's size " + std::to_string(width) + " x " + std::to_string(height) + " is not supported";
    return false;
  }
  return true;
}

bool EncodeRgb(const std::vector<unsigned char>& rgb, int width, int height, std::vector<unsigned char>& jpeg,
               std::string& error) {
  tjhandle encoder = tjInitCompress();
  if (encoder == nullptr) {
    error = "cannot start the JPEG encoder";
    return false;
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  int result = tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &outSize, TJSAMP_444, kQuality,
                           TJFLAG_ACCURATEDCT);
  if (result == 0) jpeg.assign(out, out + outSize);
  else error = std::string("cannot encode the picture: ") + tjGetErrorStr2(encoder);
  tjFree(out);
  tjDestroy(encoder);
  return result == 0;
}

bool DecodeJpeg(const std::vector<unsigned char>& picture, std::vector<unsigned char>& rgb, int& width, int& height,
                std::string& error) {
  tjhandle decoder = tjInitDecompress();
  if (decoder == nullptr) {
    error = "cannot start the JPEG decoder";
    return false;
  }
  int subsampling = 0, colorspace = 0;
  bool ok = tjDecompressHeader3(decoder, picture.data(), picture.size(), &width, &height, &subsampling, &colorspace) == 0;
  if (!ok) error = std::string("not a readable JPEG picture: ") + tjGetErrorStr2(decoder);
  if (ok && (colorspace == TJCS_CMYK || colorspace == TJCS_YCCK)) {
    error = "CMYK JPEG pictures are not supported; save it as RGB";
    ok = false;
  }
  if (ok) ok = SizeAcceptable(width, height, error);
  if (ok) {
    rgb.resize(static_cast<std::size_t>(width) * height * 3);
    ok = tjDecompress2(decoder, picture.data(), picture.size(), rgb.data(), width, 0, height, TJPF_RGB,
                       TJFLAG_ACCURATEDCT) == 0;
    if (!ok) error = std::string("cannot decode the JPEG picture: ") + tjGetErrorStr2(decoder);
  }
  tjDestroy(decoder);
  return ok;
}

bool DecodePng(const std::vector<unsigned char>& picture, std::vector<unsigned char>& rgb, int& width, int& height,
               std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, picture.data(), picture.size())) {
    error = std::string("not a readable PNG picture: ") + image.message;
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
  if (image.width > static_cast<png_uint_32>(kLargestSide) || image.height > static_cast<png_uint_32>(kLargestSide) ||
      !SizeAcceptable(width, height, error)) {
    if (error.empty()) error = "the picture is too large";
    png_image_free(&image);
    return false;
  }
  image.format = PNG_FORMAT_RGB;
  rgb.resize(PNG_IMAGE_SIZE(image));
  png_color black{0, 0, 0};  // transparent parts show the black of the stage
  if (!png_image_finish_read(&image, &black, rgb.data(), 0, nullptr)) {
    error = std::string("cannot decode the PNG picture: ") + image.message;
    png_image_free(&image);
    return false;
  }
  return true;
}

bool StartsWith(const std::vector<unsigned char>& bytes, std::initializer_list<unsigned char> head) {
  if (bytes.size() < head.size()) return false;
  std::size_t i = 0;
  for (unsigned char b : head) {
    if (bytes[i++] != b) return false;
  }
  return true;
}

}  // namespace

int ReencodeAsBaselineJpeg(const std::vector<unsigned char>& picture, std::vector<unsigned char>& jpeg, int& width,
                           int& height, std::string& error) {
  std::vector<unsigned char> rgb;
  bool decoded;
  if (StartsWith(picture, {0xFF, 0xD8})) decoded = DecodeJpeg(picture, rgb, width, height, error);
  else if (StartsWith(picture, {0x89, 'P', 'N', 'G'})) decoded = DecodePng(picture, rgb, width, height, error);
  else {
    error = "not a JPEG or PNG picture";
    return 0;
  }
  return decoded && EncodeRgb(rgb, width, height, jpeg, error) ? 1 : 0;
}

int PreparePicture(const std::string& path, MediaPiece& piece, int& width, int& height, std::string& error) {
  std::error_code ec;
  if (!std::filesystem::is_regular_file(path, ec)) {
    error = "cannot read " + path + ": no such file";
    return 0;
  }
  std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec || fileSize == 0) {
    error = "cannot read " + path + (ec ? "" : ": the file is empty");
    return 0;
  }
  // The headers usually sit in the first few kilobytes; read more only when they do not.
  std::vector<unsigned char> bytes;
  JpegFrameHeader header;
  JpegHeaderResult result = JpegHeaderResult::Truncated;
  for (std::size_t limit = 16 * 1024; result == JpegHeaderResult::Truncated; limit *= 4) {
    if (!ReadStart(path, limit, bytes)) {
      error = "cannot read " + path;
      return 0;
    }
    result = ReadJpegFrameHeader(bytes.data(), bytes.size(), header);
    if (bytes.size() < limit) break;  // the whole file is in
  }
  if (result == JpegHeaderResult::Complete && IsPlayerBaseline(header)) {
    piece.path = path;
    piece.bytes.clear();
    piece.size = static_cast<std::int64_t>(fileSize);
    width = header.width;
    height = header.height;
    return 1;
  }
  if (bytes.size() < fileSize && !ReadStart(path, static_cast<std::size_t>(fileSize), bytes)) {
    error = "cannot read " + path;
    return 0;
  }
  std::string why;
  if (!ReencodeAsBaselineJpeg(bytes, piece.bytes, width, height, why)) {
    error = path + ": " + why;
    return 0;
  }
  piece.path = path;
  piece.size = static_cast<std::int64_t>(piece.bytes.size());
  return 1;
}
