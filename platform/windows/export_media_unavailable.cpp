// What only the export renders with: reading clips frame by frame, decoding whole sounds and
// writing video files. The Windows build has none of them; each says so to its caller, which
// leaves the clip or the sound out, or refuses the export, as it does for any failure.

#include "platform/clip_reader.h"
#include "platform/sound_decoder.h"
#include "platform/video_encoder.h"

namespace platform {

std::unique_ptr<ClipReader> OpenClipReader(const std::string&, std::string& error) {
  error = "reading clips is not available in the Windows build";
  return nullptr;
}

bool DecodeClipSound(const std::string&, int, std::vector<int16_t>& samples, std::string& error) {
  samples.clear();
  error = "decoding the sound of clips is not available in the Windows build";
  return false;
}

bool DecodeSoundFile(const std::string& path, AudioFileType, int, std::vector<int16_t>& samples,
                     std::string& error) {
  samples.clear();
  error = "cannot decode " + path + ": decoding sounds is not available in the Windows build";
  return false;
}

std::unique_ptr<VideoEncoder> CreateVideoEncoder(std::FILE*, const VideoEncoderSettings&,
                                                 std::string& error) {
  error = "writing video files is not available in the Windows build";
  return nullptr;
}

}  // namespace platform
