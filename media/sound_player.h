#pragma once
// The film's background sound: a wave file, a MIDI file or one track of an audio CD, played once
// and polled for its end by timer 911 on the player window's thread. Everything here runs on that
// thread.

#include <cstdint>
#include <memory>
#include <string>

#include "media/media_window.h"

class CdAudioDevice;
class WaveDevice;
class MidiDevice;

enum class SoundKind : int32_t { None = 0, CdTrack = 1, Wave = 2, Midi = 3 };

inline constexpr uint32_t TIMER_SOUND = 911;
inline constexpr uint32_t kWavePollMilliseconds = 250;
inline constexpr uint32_t kMidiPollMilliseconds = 500;
inline constexpr uint32_t kCdPollMilliseconds = 500;
inline constexpr std::size_t kSoundPathBound = 512;

class SoundPlayer {
 public:
  explicit SoundPlayer(const MediaWindow& window);
  // Sends the devices no command: whoever holds a sound stops it first.
  ~SoundPlayer();
  SoundPlayer(const SoundPlayer&) = delete;
  SoundPlayer& operator=(const SoundPlayer&) = delete;

  // Nonzero when the device opened and accepted the play command. A path whose extension is not
  // ".CDA", ".WAV" or ".MID" (any case) changes nothing.
  int StartSound(const char* path);
  // The result of the device's close when one was open. Any time, also with nothing open.
  int StopSound();
  // The procedure of timer 911.
  void OnSoundTimer(uint32_t timerId);

  SoundKind Kind() const { return m_eKind; }
  const std::string& Path() const { return m_strPath; }
  CdAudioDevice& Cd() { return *m_pCd; }
  WaveDevice& Wave() { return *m_pWave; }
  MidiDevice& Midi() { return *m_pMidi; }

 private:
  void StartTimer(uint32_t interval);

  SoundKind m_eKind = SoundKind::None;
  std::string m_strPath;
  MediaWindow m_Window;
  std::unique_ptr<CdAudioDevice> m_pCd;
  std::unique_ptr<WaveDevice> m_pWave;
  std::unique_ptr<MidiDevice> m_pMidi;
};
