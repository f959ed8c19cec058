// The track number read from a CD track's file name, and the sound player's path handling around
// it, on any bytes.
#include <cstddef>
#include <cstdint>
#include <string>

#include "media/cd_track_name.h"
#include "media/sound_player.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string name(reinterpret_cast<const char*>(data), size);
  TrackFromFileName(name.data(), name.size());
  // Only CD paths on a drive without devices reach a device here: extension tests and the path
  // bound run on everything.
  const std::string path = "Q:\\" + name.substr(0, name.find('\0')) + ".cda";
  SoundPlayer player(MediaWindow{});
  player.StartSound(path.c_str());
  player.StopSound();
  return 0;
}
