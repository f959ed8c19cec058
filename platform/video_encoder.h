#pragma once
// Writing a film as a video file: stage frames (24-bit blue-green-red,
// bottom-up rows, as the stage keeps them) and interleaved 16-bit stereo
// samples in, one encoded and multiplexed file out. Frames come at a constant
// rate; samples follow the frames closely, so that neither stream has to wait
// long for the other in the multiplexer.

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>

namespace platform {

enum class VideoContainer { kWebm, kMp4 };

struct VideoEncoderSettings {
  VideoContainer container = VideoContainer::kWebm;
  int frameWidth = 800;  // the frames given to AddFrame
  int frameHeight = 600;
  int outputWidth = 800;  // the encoded picture; frames are scaled to it
  int outputHeight = 600;
  int fpsNumerator = 25;
  int fpsDenominator = 1;
  int quality = 75;  // 1 (smallest file) to 100 (best picture)
  int threads = 0;   // encoder threads; 0 lets the encoder choose
  bool withAudio = true;
  int audioRate = 48000;  // two channels
};

class VideoEncoder {
 public:
  virtual ~VideoEncoder() = default;
  // The next frame, shown for one frame period. False with the reason once
  // encoding failed.
  virtual bool AddFrame(const uint8_t* bottomUpBgr, int stride, std::string& error) = 0;
  // The same frame as the last one given, again.
  virtual bool RepeatFrame(std::string& error) = 0;
  // The next `frames` sample frames (left, right, left, ...).
  virtual bool AddAudio(const int16_t* samples, std::size_t frames, std::string& error) = 0;
  // Ends both streams and waits until the file is written whole.
  virtual bool Finish(std::string& error) = 0;
};

// An encoder writing to `out` (left open; the caller closes and renames it).
// Null with the reason, naming the missing package where a codec is not
// installed.
std::unique_ptr<VideoEncoder> CreateVideoEncoder(std::FILE* out,
                                                 const VideoEncoderSettings& settings,
                                                 std::string& error);

}  // namespace platform
