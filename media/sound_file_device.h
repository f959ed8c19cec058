#pragma once
// The wave and MIDI devices: twins that open one sound file, play it once from its start, tell
// whether it is playing or has finished, and rewind it. They keep their results and report
// nothing.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/audio_device.h"

class SoundFileDevice {
 public:
  enum State : int32_t { Idle = 1, PlayStarted = 2, Stopped = 3 };
  enum StatusCode : int32_t {
    Playing = 2,
    StoppedStatus = 3,
    Paused = 4,
    Failed = 5,
    Finished = 6
  };

  explicit SoundFileDevice(platform::AudioFileType type) : m_eType(type) {}
  virtual ~SoundFileDevice() = default;
  SoundFileDevice(const SoundFileDevice&) = delete;
  SoundFileDevice& operator=(const SoundFileDevice&) = delete;

  int Open(const char* path);
  int Play();
  int Status();
  int Rewind();
  int Close();

  State GetState() const { return m_iState; }
  bool IsOpen() const { return m_bOpen; }
  int LastResult() const { return m_iLastResult; }

 private:
  platform::AudioFileType m_eType;
  std::unique_ptr<platform::AudioStream> m_pStream;
  int m_iLastResult = 0;
  State m_iState = Idle;
  bool m_bOpen = false;
};

class WaveDevice final : public SoundFileDevice {
 public:
  WaveDevice() : SoundFileDevice(platform::AudioFileType::kWave) {}
};

class MidiDevice final : public SoundFileDevice {
 public:
  MidiDevice() : SoundFileDevice(platform::AudioFileType::kMidi) {}
};
