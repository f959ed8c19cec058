/*
 * Turns a picture file into a media piece: either the file as it stands or a new JPEG held in
 * memory. PreparePicture walks the JPEG structure first, and a complete one must pass the size
 * limit and the data check before it is kept or sent on to be decoded. Whatever the walk does not
 * find complete goes straight to ReencodeAsBaselineJpeg, which tells JPEG from PNG by the first
 * bytes. The size limit travels into the decoders as a callback, so it also covers pictures that
 * never met the first check.
 */
#include "tools/picture_reencode.h"

#include <cstddef>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/command_line.h"
#include "tools/jpeg_frame_header.h"
#include "tools/picture_codec.h"
#include "tools/utf8_path.h"

namespace {

// Lets unique_ptr close the file on each way out; the deleter is not called for a null pointer.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  bytes.clear();
  unsigned char buffer[1 << 16];
  std::size_t got;
  // fread returns 0 at the end of the file and on an error alike, so ferror has to tell the two
  // apart afterwards.
  while ((got = std::fread(buffer, 1, sizeof buffer, file.get())) > 0)
    bytes.insert(bytes.end(), buffer, buffer + got);
  return !std::ferror(file.get());
}

std::string SizeText(long long width, long long height) {
  return std::to_string(width) + " x " + std::to_string(height);
}

bool SizeAcceptable(long long width, long long height, std::string& error) {
  if (width <= 0 || height <= 0) {
    error = "the picture gives no size";
    return false;
  }
  // The sides are tested first, so the product is formed only from two values already within the
  // side limit.
  if (width > kLargestPictureSide || height > kLargestPictureSide ||
      width * height > kLargestPicturePixels) {
    error = "the picture's size " + SizeText(width, height) +
            " is beyond what a film takes (at most " + std::to_string(kLargestPictureSide) +
            " a side and " + std::to_string(kLargestPicturePixels / 1000000) + " megapixels)";
    return false;
  }
  return true;
}

bool StartsWith(const std::vector<unsigned char>& bytes,
                std::initializer_list<unsigned char> head) {
  if (bytes.size() < head.size()) return false;
  std::size_t i = 0;
  for (unsigned char b : head) {
    if (bytes[i++] != b) return false;
  }
  return true;
}

}  // namespace

int ReencodeAsBaselineJpeg(const std::vector<unsigned char>& picture,
                           std::vector<unsigned char>& jpeg, int& width, int& height,
                           std::string& error) {
  std::vector<unsigned char> rgb;
  bool decoded;
  if (StartsWith(picture, {0xFF, 0xD8}))
    decoded = DecodeJpegRgb(picture, SizeAcceptable, rgb, width, height, error);
  else if (StartsWith(picture, {0x89, 'P', 'N', 'G'}))
    decoded = DecodePngRgb(picture, SizeAcceptable, rgb, width, height, error);
  else {
    error = "not a JPEG or PNG picture";
    return 0;
  }
  // Reads as (decoded && encoded) ? 1 : 0. After a failed decode the encoder is not run, and the
  // decoder's message stays in error.
  return decoded && EncodeBaselineJpeg(rgb, width, height, jpeg, error) ? 1 : 0;
}

int CheckJpegData(const JpegFrameHeader& header, std::string& error) {
  if (header.strayData) {
    error = "damaged JPEG picture: after " + std::to_string(header.length) +
            " bytes, data stands where a marker is due";
    return 0;
  }
  if (header.endsInScan || !header.endMarker) {
    error = "damaged JPEG picture: the data ends early, after " + std::to_string(header.length) +
            " bytes";
    return 0;
  }
  // A lower bound derived from the header: a file that claims a huge picture but carries a few
  // bytes of scan data is turned away here without decoding.
  const std::uint64_t smallest = SmallestScanBytes(header);
  if (header.scanBytes < smallest) {
    error = "damaged JPEG picture: " + std::to_string(header.scanBytes) +
            " bytes of picture data cannot hold a " + SizeText(header.width, header.height) +
            " picture (at least " + std::to_string(smallest) + " are needed)";
    return 0;
  }
  return 1;
}

int PreparePicture(const std::string& path, MediaPiece& piece, int& width, int& height,
                   std::string& error) {
  if (!CheckInputFile(path, error)) return 0;
  std::error_code ec;
  std::uintmax_t fileSize = std::filesystem::file_size(Utf8Path(path), ec);
  if (ec || fileSize == 0) {
    error = "cannot read " + path + (ec ? ": " + ec.message() : ": the file is empty");
    return 0;
  }
  JpegFrameHeader header;
  JpegHeaderResult result;
  {
    // The inner scope closes this handle before ReadWhole opens the same file again.
    std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
    if (!file) {
      error = "cannot read " + path;
      return 0;
    }
    result = ReadJpegStructure(file.get(), header);
  }
  if (result == JpegHeaderResult::Complete && header.frameMarker != 0) {
    // What no decoder reads right is refused before any of it is decoded: the time spent stays
    // in proportion to the bytes, not to the size the header claims.
    if (!SizeAcceptable(header.width, header.height, error) || !CheckJpegData(header, error)) {
      error = path + ": " + error;
      return 0;
    }
    if (IsPlayerBaseline(header)) {
      piece.path = path;
      // Empty bytes go with a piece that is the file itself, so data left in a reused piece must
      // be cleared; size is then the length of the file.
      piece.bytes.clear();
      piece.size = static_cast<std::int64_t>(fileSize);
      width = header.width;
      height = header.height;
      return 1;
    }
  }
  std::vector<unsigned char> bytes;
  if (!ReadWhole(path, bytes)) {
    error = "cannot read " + path;
    return 0;
  }
  std::string why;
  if (!ReencodeAsBaselineJpeg(bytes, piece.bytes, width, height, why)) {
    error = path + ": " + why;
    return 0;
  }
  // The path still names the source, but size now counts the new JPEG in bytes, not the file on
  // disk.
  piece.path = path;
  piece.size = static_cast<std::int64_t>(piece.bytes.size());
  return 1;
}
