// Sound files on MCI: a wave file on the waveaudio device with a four-second buffer, a MIDI file
// on the sequencer. Opening reads the file's header, so a file that is missing, damaged or of
// another kind fails there; play, seek and stop return at once and the end is found by asking
// the mode.

#include <cstdio>
#include <memory>
#include <string>

#include "platform/audio_device.h"
#include "platform/windows/mci_device.h"

namespace platform {

namespace {

constexpr DWORD kWaveBufferSeconds = 4;

class MciAudioStream final : public AudioStream {
 public:
  explicit MciAudioStream(std::unique_ptr<MciDevice> device) : m_device(std::move(device)) {}

  int Play() override {
    MCI_PLAY_PARMS play = {};
    return AudioResultOf(m_device->Send(MCI_PLAY, 0, &play));
  }

  int PlayFromStart() override {
    MCI_PLAY_PARMS play = {};
    play.dwFrom = 0;
    return AudioResultOf(m_device->Send(MCI_PLAY, MCI_FROM, &play));
  }

  int SeekToStart() override {
    return AudioResultOf(m_device->Send(MCI_SEEK, MCI_SEEK_TO_START | MCI_WAIT, nullptr));
  }

  int Stop() override { return AudioResultOf(m_device->Send(MCI_STOP, MCI_WAIT, nullptr)); }

  int Mode(AudioMode* mode) override {
    DWORD_PTR value = 0;
    const MCIERROR error = m_device->Status(MCI_STATUS_MODE, MCI_WAIT, &value);
    *mode = error == 0 ? AudioModeOf(value) : AudioMode::kNotReady;
    return AudioResultOf(error);
  }

 private:
  std::unique_ptr<MciDevice> m_device;
};

}  // namespace

int OpenAudioFile(const std::string& path, AudioFileType type, std::unique_ptr<AudioStream>* out) {
  out->reset();
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return kAudioCannotOpenFile;
  }
  auto device = std::make_unique<MciDevice>();
  MCIERROR error;
  const DWORD byTypeId = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_ELEMENT;
  if (type == AudioFileType::kWave) {
    MCI_WAVE_OPEN_PARMSA open = {};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(MCI_DEVTYPE_WAVEFORM_AUDIO);
    open.lpstrElementName = path.c_str();
    open.dwBufferSeconds = kWaveBufferSeconds;
    error =
        device->Open(byTypeId | MCI_WAVE_OPEN_BUFFER, reinterpret_cast<MCI_OPEN_PARMSA*>(&open));
  } else {
    MCI_OPEN_PARMSA open = {};
    open.lpstrDeviceType = reinterpret_cast<LPCSTR>(MCI_DEVTYPE_SEQUENCER);
    open.lpstrElementName = path.c_str();
    error = device->Open(byTypeId, &open);
  }
  if (error != 0) {
    // The file is there (see above): a device that cannot read it finds it of another kind.
    const int result = AudioResultOf(error);
    return result == kAudioCannotOpenFile ? kAudioBadFormat : result;
  }
  // Without a MIDI output a sequencer may open and then stay playing at its start for good.
  if (type == AudioFileType::kMidi && midiOutGetNumDevs() == 0) return kAudioNoDevice;
  MCI_SET_PARMS set = {};
  set.dwTimeFormat = MCI_FORMAT_MILLISECONDS;
  device->Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
  *out = std::make_unique<MciAudioStream>(std::move(device));
  return kAudioOk;
}

}  // namespace platform
