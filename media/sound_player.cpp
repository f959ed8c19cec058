/*
 * Plays one background sound at a time on the device that the path's extension selects. StartSound
 * closes the sound that is open, opens the new one, records its kind and path, starts the polling
 * timer and plays. m_eKind then tells StopSound and the timer procedure which device is in use.
 */
#include "media/sound_player.h"

#include <strings.h>

#include <cctype>
#include <cstring>
#include <filesystem>

#include "media/cd_audio_device.h"
#include "media/cd_track_name.h"
#include "media/sound_file_device.h"

namespace {

// The full path of a film path: Windows paths with a drive ("D:\Track02.cda") are full already,
// others are resolved against the working directory. Bounded like the design's 512-byte buffer.
std::string FullPath(const char* path) {
  std::string full = path;
  const bool hasDrive = full.size() >= 2 && full[1] == ':';
  if (!hasDrive && !full.empty() && full[0] != '/' && full[0] != '\\') {
    std::error_code error;
    std::filesystem::path cwd = std::filesystem::current_path(error);
    // If the working directory cannot be read, the path stays relative.
    if (!error) full = (cwd / full).string();
  }
  // Leaves 511 characters, room for a terminating zero in 512 bytes.
  if (full.size() >= kSoundPathBound) full.resize(kSoundPathBound - 1);
  return full;
}

// Without a slash, the name in "D:Track02.cda" starts after the colon, at index 2.
std::size_t FileNamePart(const std::string& full) {
  std::size_t slash = full.find_last_of("\\/");
  if (slash == std::string::npos)
    slash = full.size() >= 2 && full[1] == ':' ? 1 : std::string::npos;
  return slash == std::string::npos ? 0 : slash + 1;
}

}  // namespace

SoundPlayer::SoundPlayer(const MediaWindow& window)
    : m_Window(window),
      m_pCd(std::make_unique<CdAudioDevice>()),
      m_pWave(std::make_unique<WaveDevice>()),
      m_pMidi(std::make_unique<MidiDevice>()) {}

SoundPlayer::~SoundPlayer() {
  // The timer's procedure points at this object.
  if (m_Window.pQueue) m_Window.pQueue->KillTimer(m_Window.pTarget, TIMER_SOUND);
}

void SoundPlayer::StartTimer(uint32_t interval) {
  if (!m_Window.pQueue) return;
  m_Window.pQueue->SetTimer(m_Window.pTarget, TIMER_SOUND, interval,
                            [this](uint32_t timerId) { OnSoundTimer(timerId); });
}

int SoundPlayer::StartSound(const char* path) {
  if (path == nullptr) return 0;
  const char* dot = std::strrchr(path, '.');
  if (dot == nullptr) return 0;
  SoundKind kind;
  if (strcasecmp(dot, ".CDA") == 0)
    kind = SoundKind::CdTrack;
  else if (strcasecmp(dot, ".WAV") == 0)
    kind = SoundKind::Wave;
  else if (strcasecmp(dot, ".MID") == 0)
    kind = SoundKind::Midi;
  else
    return 0;

  const std::string full = FullPath(path);
  std::string stored = path;
  if (stored.size() >= kSoundPathBound) stored.resize(kSoundPathBound - 1);

  if (kind == SoundKind::CdTrack) {
    const std::size_t name = FileNamePart(full);
    const int track = TrackFromFileName(full.c_str() + name, full.size() - name);
    // Drives count from A as 0, so "D:\Track02.cda" gives drive 3 and track 2.
    const int drive = full.empty() ? -1 : std::toupper(static_cast<unsigned char>(full[0])) - 'A';
    // When the same CD path is already open, device and timer are kept and only the play command
    // is repeated.
    if (!(m_eKind == SoundKind::CdTrack && strcasecmp(m_strPath.c_str(), stored.c_str()) == 0)) {
      StopSound();
      // StopSound has set the kind to None, so after a failed open there is nothing to close.
      if (!m_pCd->Open(m_Window, drive)) return 0;
      m_eKind = SoundKind::CdTrack;
      m_strPath = stored;
      StartTimer(kCdPollMilliseconds);
    }
    return m_pCd->PlayTrack(track);
  }

  SoundFileDevice& device =
      kind == SoundKind::Wave ? static_cast<SoundFileDevice&>(*m_pWave) : *m_pMidi;
  // Closed first even for the same path, since the old sound may be on this very device.
  StopSound();
  if (!device.Open(path)) return 0;
  m_eKind = kind;
  m_strPath = stored;
  StartTimer(kind == SoundKind::Wave ? kWavePollMilliseconds : kMidiPollMilliseconds);
  // If Play fails, the device stays open and recorded, and StopSound can still close it.
  return device.Play();
}

int SoundPlayer::StopSound() {
  if (m_Window.pQueue) m_Window.pQueue->KillTimer(m_Window.pTarget, TIMER_SOUND);
  int result = 0;
  switch (m_eKind) {
    case SoundKind::CdTrack:
      result = m_pCd->Close();
      break;
    case SoundKind::Wave:
      result = m_pWave->Close();
      break;
    case SoundKind::Midi:
      result = m_pMidi->Close();
      break;
    case SoundKind::None:
      break;
  }
  // m_strPath keeps its old value, which is why StartSound tests the kind along with the path.
  m_eKind = SoundKind::None;
  return result;
}

void SoundPlayer::OnSoundTimer(uint32_t) {
  if (m_eKind == SoundKind::CdTrack) {
    m_pCd->Tick();
    return;
  }
  if (m_eKind != SoundKind::Wave && m_eKind != SoundKind::Midi) return;
  SoundFileDevice& device =
      m_eKind == SoundKind::Wave ? static_cast<SoundFileDevice&>(*m_pWave) : *m_pMidi;
  const int status = device.Status();
  // A paused or failed status is asked for again at the next tick. After the rewind the device
  // stays open until StopSound.
  if (status == SoundFileDevice::StoppedStatus || status == SoundFileDevice::Finished) {
    if (m_Window.pQueue) m_Window.pQueue->KillTimer(m_Window.pTarget, TIMER_SOUND);
    device.Rewind();
  }
}
