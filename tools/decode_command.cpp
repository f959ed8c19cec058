// brontavel decode INPUT OUTPUT.bmp [--offset N]: decodes the picture at byte N of INPUT the way
// the player does and writes the bitmap file image as it stands.
#include <cstdio>
#include <cstring>
#include <string>

#include "image/dib.h"
#include "image/jpeg_decoder.h"
#include "image/picture_source.h"
#include "tools/commands.h"

namespace {

const char* DescribeFailure(JpegFailure failure, int skipped_frame_code) {
  switch (failure) {
    case JpegFailure::kNoFrame:
      return "no baseline JPEG picture at this offset";
    case JpegFailure::kNotBaseline:
      if (skipped_frame_code == 0xC2 || skipped_frame_code == 0xC6 || skipped_frame_code == 0xCA ||
          skipped_frame_code == 0xCE) {
        return "not a baseline JPEG: progressive pictures are not supported";
      }
      if (skipped_frame_code >= 0xC9) return "not a baseline JPEG: arithmetic-coded pictures are not supported";
      return "not a baseline JPEG (only baseline Huffman-coded pictures are supported)";
    case JpegFailure::kTooFewComponents:
      return "not a colour picture (greyscale and other pictures with fewer than three components are not supported)";
    case JpegFailure::kBadSampling:
      return "unsupported sampling factors";
    case JpegFailure::kBadTable:
      return "damaged data: a Huffman or quantisation table cannot be used";
    case JpegFailure::kBadScanHeader:
      return "damaged data: a scan header names unknown components or tables";
    case JpegFailure::kCorruptData:
      return "damaged data in the compressed picture";
    case JpegFailure::kNoMemory:
      return "not enough memory for a picture of this size";
    case JpegFailure::kNone:
      break;
  }
  return "the picture could not be decoded";
}

}  // namespace

int RunDecodeCommand(int argc, char** argv) {
  const char* input = nullptr;
  const char* output = nullptr;
  std::string offset = "0";
  for (int i = 0; i < argc; ++i) {
    if (std::strcmp(argv[i], "--offset") == 0 && i + 1 < argc) {
      offset = argv[++i];
    } else if (!input) {
      input = argv[i];
    } else if (!output) {
      output = argv[i];
    } else {
      input = nullptr;
      break;
    }
  }
  if (!input || !output) {
    std::fprintf(stderr, "usage: brontavel decode INPUT OUTPUT.bmp [--offset N]\n");
    return 1;
  }
  std::FILE* probe = std::fopen(input, "rb");
  if (!probe) {
    std::fprintf(stderr, "brontavel decode: cannot open %s\n", input);
    return 1;
  }
  std::fclose(probe);

  PictureSource source{std::string(input)};
  const int decoded = source.Decode(offset.c_str());
  // What the player would show in message boxes.
  for (const std::string& message : source.GetMessages()) std::fprintf(stderr, "brontavel decode: %s: %s\n", input, message.c_str());
  if (!decoded) {
    JpegFailure failure = source.GetLastFailure();
    const char* reason = failure == JpegFailure::kNone ? "the offset is negative" : DescribeFailure(failure, 0);
    // The decoder is gone after a failure; look once more for the frame type to name it.
    if (failure == JpegFailure::kNotBaseline || failure == JpegFailure::kNoFrame) {
      std::FILE* file = std::fopen(input, "rb");
      if (file) {
        std::fseek(file, std::atoi(offset.c_str()), SEEK_SET);
        JpegDecoder decoder(file);
        decoder.SetPlaneMemoryLimit(0);
        decoder.DecodeStream();
        if (decoder.GetSkippedFrameCode() != 0) reason = DescribeFailure(JpegFailure::kNotBaseline, decoder.GetSkippedFrameCode());
        std::fclose(file);
      }
    }
    std::fprintf(stderr, "brontavel decode: %s: %s\n", input, reason);
    source.Close();
    return 1;
  }
  const CDib* dib = source.GetDib();
  std::FILE* out = std::fopen(output, "wb");
  bool written = out && std::fwrite(dib->GetData(), 1, dib->GetSize(), out) == dib->GetSize();
  if (out && std::fclose(out) != 0) written = false;
  if (!written) {
    std::fprintf(stderr, "brontavel decode: cannot write %s\n", output);
    source.Release();
    source.Close();
    return 1;
  }
  std::printf("%s: %d x %d (bitmap %d x %d)\n", input, source.GetDib()->GetWidth(), source.GetHeight(),
              source.GetWidth(), source.GetHeight());
  source.Release();
  source.Close();
  return 0;
}
