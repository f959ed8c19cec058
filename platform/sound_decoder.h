#pragma once
// A whole sound file (a wave or a MIDI file) decoded into memory as 16-bit
// stereo samples at the given rate, for renderers that mix a film's sound
// themselves instead of playing it.

#include <cstdint>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace platform {

// Interleaved left, right samples. False with the reason when the file cannot
// be decoded.
bool DecodeSoundFile(const std::string& path, AudioFileType type, int rate,
                     std::vector<int16_t>& samples, std::string& error);

}  // namespace platform
