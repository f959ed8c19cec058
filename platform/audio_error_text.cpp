/*
 * Turns an audio result code into a fixed English sentence by a switch over the AudioError values.
 */
#include "platform/audio_device.h"

namespace platform {

bool AudioErrorText(int code, std::string* text) {
  const char* message = nullptr;
  switch (code) {
    case kAudioOk:
      message = "The command succeeded.";
      break;
    case kAudioNoDevice:
      message = "The device is not available.";
      break;
    case kAudioCannotOpenFile:
      message = "The file cannot be opened.";
      break;
    case kAudioBadFormat:
      message = "The file is not a sound this device plays.";
      break;
    case kAudioNoDisc:
      message = "There is no readable disc in the drive.";
      break;
    case kAudioBadTrack:
      message = "The disc has no such track.";
      break;
    case kAudioCommandFailed:
      message = "The device refused the command.";
      break;
    default:
      // An unknown code leaves the caller's string untouched.
      return false;
  }
  // The text may be null when the caller only wants to know whether the code has one.
  if (text) *text = message;
  return true;
}

}  // namespace platform
