#pragma once
// Sound files played asynchronously: opened stopped at their start, then played, asked for their
// mode, put back to the start, stopped and closed (by destruction). Every command returns at once;
// the end of a sound is found by asking the mode.

#include <memory>
#include <string>

namespace platform {

enum class AudioMode { kNotReady, kStopped, kPlaying, kPaused, kOpen };

// Results of audio commands: 0 is success.
enum AudioError : int {
  kAudioOk = 0,
  kAudioNoDevice = 1,        // no such device, or the audio output cannot be made
  kAudioCannotOpenFile = 2,  // missing or unreadable file
  kAudioBadFormat = 3,       // not a sound this device plays
  kAudioNoDisc = 4,          // no readable disc in the drive
  kAudioBadTrack = 5,        // a track the disc does not have
  kAudioCommandFailed = 6,   // the device refused the command
};

// The text for a result code; false for a code that has none.
bool AudioErrorText(int code, std::string* text);

enum class AudioFileType { kWave, kMidi };

class AudioStream {
 public:
  virtual ~AudioStream() = default;
  // From the current position (the start after opening).
  virtual int Play() = 0;
  // Jumps to the start and plays on.
  virtual int PlayFromStart() = 0;
  // Stops and goes back to the start.
  virtual int SeekToStart() = 0;
  virtual int Stop() = 0;
  // kStopped also once the sound has played to its end; kNotReady when playback failed.
  virtual int Mode(AudioMode* mode) = 0;
};

// Opens a wave or MIDI file on the audio output (BRONTAVEL_AUDIO_SINK names another output;
// BRONTAVEL_SOUNDFONT the General MIDI sound font). 0 and the stream, or an AudioError.
int OpenAudioFile(const std::string& path, AudioFileType type, std::unique_ptr<AudioStream>* out);

}  // namespace platform
