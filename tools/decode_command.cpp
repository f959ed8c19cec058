// brontavel decode INPUT OUTPUT.bmp [--offset N]: decodes the picture at byte N of INPUT the way
// the player does and writes the bitmap file image as it stands.
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include "image/dib.h"
#include "image/jpeg_decoder.h"
#include "image/picture_source.h"
#include "tools/command_line.h"
#include "tools/commands.h"
#include "tools/jpeg_frame_header.h"
#include "tools/output_file.h"
#include "tools/utf8_path.h"

namespace {

// Returns the exit code, so that callers can write "return Fail(...)". The usage is added for
// mistakes in the argument list, not for trouble with the files.
int Fail(const std::string& message, bool withUsage = false) {
  return CommandFailure("decode", message, withUsage ? kDecodeUsage : nullptr);
}

// The frame code is looked at only for kNotBaseline; 0 stands for an unknown frame type and leads
// to the general wording. All results are string literals, so they need no owner.
const char* DescribeFailure(JpegFailure failure, int skipped_frame_code) {
  switch (failure) {
    case JpegFailure::kNoFrame:
      return "no baseline JPEG picture at this offset";
    case JpegFailure::kNotBaseline:
      // The progressive frame markers are tested first because 0xCA and 0xCE are arithmetic-coded
      // as well; those two are reported as progressive.
      if (skipped_frame_code == 0xC2 || skipped_frame_code == 0xC6 || skipped_frame_code == 0xCA ||
          skipped_frame_code == 0xCE) {
        return "not a baseline JPEG: progressive pictures are not supported";
      }
      // What is left from 0xC9 up is arithmetic-coded, while for example 0xC1 or 0xC3 falls
      // through to the general text.
      if (skipped_frame_code >= 0xC9)
        return "not a baseline JPEG: arithmetic-coded pictures are not supported";
      return "not a baseline JPEG (only baseline Huffman-coded pictures are supported)";
    case JpegFailure::kTooFewComponents:
      return "not a colour picture (greyscale and other pictures with fewer than three components "
             "are not supported)";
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
    // Leaves the switch for the general text below, as does a value that no case names.
    case JpegFailure::kNone:
      break;
  }
  return "the picture could not be decoded";
}

// Walks the picture's markers. Pictures the player's decoder would show wrong are refused
// (false with the reason); `warning` tells of scan data that ends early.
bool CheckPicture(const std::string& input, std::int64_t offset, std::string& error,
                  std::string& warning) {
  std::FILE* file = std::fopen(input.c_str(), "rb");
  if (!file) {
    error = "cannot read " + input;
    return false;
  }
  JpegFrameHeader header;
  // Stays Invalid when the seek fails, which leaves the verdict to the decoder.
  JpegHeaderResult result = JpegHeaderResult::Invalid;
  if (std::fseek(file, static_cast<long>(offset), SEEK_SET) == 0)
    result = ReadJpegStructure(file, header);
  std::fclose(file);
  // Anything else is left to the decoder, which names the failure itself.
  if (result != JpegHeaderResult::Complete || header.frameMarker != 0xC0) return true;
  const std::string shownWrong = "; the player's decoder would show it wrong";
  if (header.precision != 8) {
    error = "the picture's samples have " + std::to_string(header.precision) + " bits, not 8" +
            shownWrong;
    return false;
  }
  // Only too many components are refused here. A greyscale picture passes and is then named by the
  // decoder's own kTooFewComponents.
  if (header.componentCount > 3) {
    error = "the picture has " + std::to_string(header.componentCount) +
            " colour components (CMYK or YCCK), not 3" + shownWrong;
    return false;
  }
  if (header.componentCount == 3 && !IsYCbCr(header)) {
    error = "the picture's colours are stored as RGB, not YCbCr" + shownWrong;
    return false;
  }
  // A lower bound on the scan data for this picture size. Less than that cannot be a whole
  // picture, so it is refused outright, while data that reaches the bound but ends early only
  // earns a warning below.
  const std::uint64_t smallest = SmallestScanBytes(header);
  if (header.scanBytes < smallest) {
    error = "the picture is damaged: " + std::to_string(header.scanBytes) +
            " bytes of picture data cannot hold a " + std::to_string(header.width) + " x " +
            std::to_string(header.height) + " picture (at least " + std::to_string(smallest) +
            " are needed)";
    return false;
  }
  // Stray data takes precedence over an early end, so at most one warning is given. Both still
  // return true and the picture is decoded.
  if (header.strayData) {
    warning = "the picture data is damaged: after " + std::to_string(header.length) +
              " bytes, data stands where a marker is due";
  } else if (header.endsInScan || !header.endMarker) {
    warning = "the picture data ends early, after " + std::to_string(header.length) +
              " bytes; the rest is decoded from zero bits, as the player shows it";
  }
  return true;
}

}  // namespace

int RunDecodeCommand(int argc, char** argv) {
  std::string input, output;
  std::int64_t offset = 0;
  int positional = 0;
  for (int i = 0; i < argc; ++i) {
    std::string_view arg = argv[i];
    if (IsHelpOption(arg)) {
      std::fputs(kDecodeUsage, stdout);
      return 0;
    }
    if (arg == "--offset") {
      if (i + 1 >= argc) return Fail("--offset needs a byte position", true);
      std::string_view value = argv[++i];
      // The upper limit keeps the later casts to long valid even where long has 32 bits, as on
      // Windows.
      if (!ParseDecimal(value, 0, INT32_MAX, offset)) {
        return Fail("--offset takes a byte position, a decimal number from 0 to 2147483647, not '" +
                    std::string(value) + "'");
      }
    } else if (arg.size() > 1 && arg[0] == '-') {
      return Fail("unknown option '" + std::string(arg) + "'", true);
    } else if (positional == 0) {
      // A lone "-" is not treated as an option and lands here as a file name.
      input = arg;
      ++positional;
    } else if (positional == 1) {
      output = arg;
      ++positional;
    } else {
      return Fail("unexpected argument '" + std::string(arg) + "'", true);
    }
  }
  if (positional != 2) return Fail("needs INPUT and OUTPUT", true);
  std::string error, warning;
  if (!CheckInputFile(input, error)) return Fail(error);
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(Utf8Path(input), ec);
  // An offset equal to the size is already past the last byte: a file of 100 bytes allows 0 to 99.
  // If the size cannot be had, the test is skipped and the later steps report any trouble.
  if (!ec && static_cast<std::uintmax_t>(offset) >= size) {
    return Fail("the offset " + std::to_string(offset) + " lies at or beyond the end of " + input +
                " (" + std::to_string(size) + " bytes)");
  }
  // Checked before the decoding, so that an unusable output path is reported without that work.
  // The input is passed along as a file that must not be overwritten.
  if (!CheckOutputPath(output, {input}, error)) return Fail(error);
  if (!CheckPicture(input, offset, error, warning)) return Fail(input + ": " + error);
  if (!warning.empty())
    std::fprintf(stderr, "brontavel decode: warning: %s: %s\n", input.c_str(), warning.c_str());

  // Decode takes the offset as decimal text.
  const std::string offsetText = std::to_string(offset);
  PictureSource source{input};
  const int decoded = source.Decode(offsetText.c_str());
  // What the player would show in message boxes.
  for (const std::string& message : source.GetMessages()) {
    std::fprintf(stderr, "brontavel decode: %s: %s\n", input.c_str(), message.c_str());
  }
  if (!decoded) {
    JpegFailure failure = source.GetLastFailure();
    // A first answer without a frame code; the second look below may replace it with a more exact
    // one.
    const char* reason = DescribeFailure(failure, 0);
    // The decoder is gone after a failure; look once more for the frame type to name it.
    if (failure == JpegFailure::kNotBaseline || failure == JpegFailure::kNoFrame) {
      std::FILE* file = std::fopen(input.c_str(), "rb");
      if (file) {
        std::fseek(file, static_cast<long>(offset), SEEK_SET);
        JpegDecoder decoder(file);
        decoder.SetPlaneMemoryLimit(0);
        decoder.DecodeStream();
        // Only the frame code of this second pass counts; its own result is ignored. For kNoFrame
        // this turns "no baseline JPEG picture" into the reason why, for instance that the picture
        // is progressive.
        if (decoder.GetSkippedFrameCode() != 0)
          reason = DescribeFailure(JpegFailure::kNotBaseline, decoder.GetSkippedFrameCode());
        std::fclose(file);
      }
    }
    // The reason points to a string literal, so it is still valid after Close.
    source.Close();
    return Fail(input + ": " + reason);
  }
  // The dib is obtained from source, so its data and sizes are used before Release and Close.
  const CDib* dib = source.GetDib();
  if (!WriteOutputFile(output, {input}, dib->GetData(), dib->GetSize(), error)) {
    // The failure path gives up the picture and closes the source just as the success path does.
    source.Release();
    source.Close();
    return Fail(error);
  }
  std::printf("%s: %d x %d (bitmap %d x %d)\n", input.c_str(), source.GetDib()->GetWidth(),
              source.GetHeight(), source.GetWidth(), source.GetHeight());
  source.Release();
  source.Close();
  return 0;
}
