#pragma once
// Audio CD drives. The CD devices of the machine are given the drive letters D, E, ... in the
// order the system lists them; positions are TMSF values (track in the low byte, then minutes,
// seconds and frames).

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "platform/audio_device.h"

namespace platform {

class CdDrive {
 public:
  virtual ~CdDrive() = default;
  virtual int TrackCount(int* count) = 0;
  virtual int Mode(AudioMode* mode) = 0;
  virtual int Position(uint32_t* tmsf) = 0;
  // Plays from a position to the end of the disc; returns at once.
  virtual int PlayFrom(uint32_t tmsf) = 0;
  // Goes on from where the drive paused.
  virtual int Resume() = 0;
  // Stops there, ready to play from it.
  virtual int SeekTo(uint32_t tmsf) = 0;
  virtual int Stop() = 0;
  virtual int SetDoor(bool open) = 0;
};

// The device paths of the machine's CD drives, in drive-letter order from D.
std::vector<std::string> ListCdDevices();

// driveIndex is the drive letter minus 'A'; 0 opens the first CD drive. 0 and the drive, or an
// AudioError.
int OpenCdDrive(int driveIndex, std::unique_ptr<CdDrive>* out);

}  // namespace platform
