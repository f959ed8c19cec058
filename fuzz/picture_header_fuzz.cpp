// The JPEG header reader with which pack decides whether a picture can be stored as it is, the
// walk through its scans that tells a whole picture from a damaged one, and the re-encoding of
// pictures that cannot be stored as they are.
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "fuzz/memory_stream.h"
#include "tools/jpeg_frame_header.h"
#include "tools/picture_reencode.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  JpegFrameHeader header;
  if (ReadJpegFrameHeader(data, size, header) == JpegHeaderResult::Complete)
    IsPlayerBaseline(header);
  if (std::FILE* stream = OpenMemoryStream(data, size)) {
    std::string why;
    if (ReadJpegStructure(stream, header) == JpegHeaderResult::Complete) {
      CheckJpegData(header, why);
      IsPlayerBaseline(header, &why);
      IsYCbCr(header);
    }
    std::fclose(stream);
  }
  if (size < 256 * 1024) {
    std::vector<unsigned char> picture(data, data + size), jpeg;
    int width = 0, height = 0;
    std::string error;
    ReencodeAsBaselineJpeg(picture, jpeg, width, height, error);
  }
  return 0;
}
