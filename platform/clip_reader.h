#pragma once
// A video clip read as fast as it decodes, for renderers that place its frames themselves (an
// export, not the player): its frame size and running time, then each frame with its time from
// the clip's start. Its sound is decoded whole beforehand as 16-bit stereo at a given rate.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/surface.h"

namespace platform {

class ClipReader {
 public:
  virtual ~ClipReader() = default;
  virtual int Width() const = 0;
  virtual int Height() const = 0;
  // From the clip's own length; 0 when it does not tell.
  virtual uint64_t Milliseconds() const = 0;
  // The next frame into `frame` (resized to the clip's size) and when it starts. False after the
  // last frame, with the reason in `error` when the frames ended by a failure.
  virtual bool NextFrame(Surface& frame, uint64_t& milliseconds, std::string& error) = 0;
};

// Ready for its first frame; null with the reason (which does not repeat the path) when the file
// is missing, has no video stream or cannot be decoded.
std::unique_ptr<ClipReader> OpenClipReader(const std::string& path, std::string& error);

// Interleaved left, right samples of the clip's sound; none (and true) when it has no sound.
bool DecodeClipSound(const std::string& path, int rate, std::vector<int16_t>& samples,
                     std::string& error);

}  // namespace platform
