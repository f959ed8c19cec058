#include "tools/picture_reencode.h"

#include <png.h>
#include <turbojpeg.h>

// jpeglib.h wants the standard headers it uses included before it.
#include <jerror.h>
#include <jpeglib.h>
#include <csetjmp>
#include <cstddef>
#include <cstdio>

#include <filesystem>
#include <memory>
#include <system_error>

#include "tools/command_line.h"
#include "tools/jpeg_frame_header.h"

namespace {

constexpr int kQuality = 95;

struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

bool ReadWhole(const std::string& path, std::vector<unsigned char>& bytes) {
  std::unique_ptr<std::FILE, FileCloser> file(std::fopen(path.c_str(), "rb"));
  if (!file) return false;
  bytes.clear();
  unsigned char buffer[1 << 16];
  std::size_t got;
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
  if (width > kLargestPictureSide || height > kLargestPictureSide ||
      width * height > kLargestPicturePixels) {
    error = "the picture's size " + SizeText(width, height) +
            " is beyond what a film takes (at most " + std::to_string(kLargestPictureSide) +
            " a side and " + std::to_string(kLargestPicturePixels / 1000000) + " megapixels)";
    return false;
  }
  return true;
}

bool EncodeRgb(const std::vector<unsigned char>& rgb, int width, int height,
               std::vector<unsigned char>& jpeg, std::string& error) {
  tjhandle encoder = tjInitCompress();
  if (encoder == nullptr) {
    error = "cannot start the JPEG encoder";
    return false;
  }
  unsigned char* out = nullptr;
  unsigned long outSize = 0;
  int result = tjCompress2(encoder, rgb.data(), width, 0, height, TJPF_RGB, &out, &outSize,
                           TJSAMP_444, kQuality, TJFLAG_ACCURATEDCT);
  if (result == 0)
    jpeg.assign(out, out + outSize);
  else
    error = std::string("cannot encode the picture: ") + tjGetErrorStr2(encoder);
  tjFree(out);
  tjDestroy(encoder);
  return result == 0;
}

// libjpeg's errors end the decode through longjmp; its warnings (data cut short, corrupt data)
// are kept, since a picture that needed one is damaged.
struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char firstWarning[JMSG_LENGTH_MAX] = {};
  bool warned = false;
};

void OnJpegError(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  std::longjmp(errors->jump, 1);
}

void OnJpegMessage(j_common_ptr info, int level) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  // Stray bytes before a marker are skipped without loss; every other warning means lost data.
  if (level >= 0 || errors->manager.msg_code == JWRN_EXTRANEOUS_DATA) return;
  if (!errors->warned) (*errors->manager.format_message)(info, errors->firstWarning);
  errors->warned = true;
}

std::string JpegMessage(j_common_ptr info) {
  char text[JMSG_LENGTH_MAX];
  (*info->err->format_message)(info, text);
  return text;
}

// Decodes any JPEG the library reads (progressive, arithmetic, greyscale, RGB, any sampling)
// into RGB rows. The decompressor lives in a function of its own, away from the longjmp.
bool DecodeJpegRgb(const std::vector<unsigned char>& picture, std::vector<unsigned char>& rgb,
                   int& width, int& height, std::string& error) {
  jpeg_decompress_struct info{};
  JpegErrors errors;
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = OnJpegError;
  errors.manager.emit_message = OnJpegMessage;
  if (setjmp(errors.jump)) {
    error = "damaged or unsupported JPEG picture: " +
            JpegMessage(reinterpret_cast<j_common_ptr>(&info));
    jpeg_destroy_decompress(&info);
    return false;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, picture.data(), static_cast<unsigned long>(picture.size()));
  jpeg_read_header(&info, TRUE);
  if (info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK) {
    error = "CMYK JPEG pictures are not supported; save it as RGB";
    jpeg_destroy_decompress(&info);
    return false;
  }
  if (!SizeAcceptable(info.image_width, info.image_height, error)) {
    jpeg_destroy_decompress(&info);
    return false;
  }
  info.out_color_space = JCS_RGB;
  info.dct_method = JDCT_ISLOW;
  jpeg_start_decompress(&info);
  width = static_cast<int>(info.output_width);
  height = static_cast<int>(info.output_height);
  const std::size_t rowSize = static_cast<std::size_t>(width) * 3;
  rgb.resize(rowSize * static_cast<std::size_t>(height));
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rgb.data() + rowSize * info.output_scanline;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  if (errors.warned) {
    error = std::string("damaged JPEG picture: ") + errors.firstWarning;
    return false;
  }
  return true;
}

bool DecodePng(const std::vector<unsigned char>& picture, std::vector<unsigned char>& rgb,
               int& width, int& height, std::string& error) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, picture.data(), picture.size())) {
    error = std::string("not a readable PNG picture: ") + image.message;
    return false;
  }
  if (!SizeAcceptable(image.width, image.height, error)) {
    png_image_free(&image);
    return false;
  }
  width = static_cast<int>(image.width);
  height = static_cast<int>(image.height);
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
    decoded = DecodeJpegRgb(picture, rgb, width, height, error);
  else if (StartsWith(picture, {0x89, 'P', 'N', 'G'}))
    decoded = DecodePng(picture, rgb, width, height, error);
  else {
    error = "not a JPEG or PNG picture";
    return 0;
  }
  return decoded && EncodeRgb(rgb, width, height, jpeg, error) ? 1 : 0;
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
  std::uintmax_t fileSize = std::filesystem::file_size(path, ec);
  if (ec || fileSize == 0) {
    error = "cannot read " + path + (ec ? ": " + ec.message() : ": the file is empty");
    return 0;
  }
  JpegFrameHeader header;
  JpegHeaderResult result;
  {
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
  piece.path = path;
  piece.size = static_cast<std::int64_t>(piece.bytes.size());
  return 1;
}
