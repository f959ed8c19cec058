// The JPEG header reader with which pack decides whether a picture can be stored as it is, and
// the re-encoding of pictures that cannot.
#include <cstdint>
#include <string>
#include <vector>

#include "tools/jpeg_frame_header.h"
#include "tools/picture_reencode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JpegFrameHeader header;
  if (ReadJpegFrameHeader(data, size, header) == JpegHeaderResult::Complete) IsPlayerBaseline(header);
  if (size < 256 * 1024) {
    std::vector<unsigned char> picture(data, data + size), jpeg;
    int width = 0, height = 0;
    std::string error;
    ReencodeAsBaselineJpeg(picture, jpeg, width, height, error);
  }
  return 0;
}
