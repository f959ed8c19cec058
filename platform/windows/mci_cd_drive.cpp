// Audio CD drives on the MCI cdaudio device: the drives are the letters that GetDriveTypeA calls
// DRIVE_CDROM, positions are in the TMSF time format, play runs from a position to the end of the
// disc without waiting, and stop, tray and close wait for the drive.

#include <windows.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/cd_drive.h"
#include "platform/windows/mci_device.h"

namespace platform {

namespace {

constexpr int kFirstCdLetterIndex = 3;  // D:

// Failed commands that move the drive leave the system's own text of the failure in the
// debugger output, as a CD drive's trouble is found there; the caller gets the program's code.
int Reported(MCIERROR error) {
  if (error != 0) OutputDebugStringA((MciErrorText(error) + "\n").c_str());
  return AudioResultOf(error);
}

void SetTimeFormat(MciDevice& device) {
  MCI_SET_PARMS set = {};
  set.dwTimeFormat = MCI_FORMAT_TMSF;
  device.Send(MCI_SET, MCI_SET_TIME_FORMAT | MCI_WAIT, &set);
}

class MciCdDrive final : public CdDrive {
 public:
  explicit MciCdDrive(std::unique_ptr<MciDevice> device) : m_device(std::move(device)) {}
  ~MciCdDrive() override { Reported(m_device->Close()); }

  // Reading the disc sets the time format again: a drive without a disc when it was opened may
  // not have taken it then.
  int TrackCount(int* count) override {
    SetTimeFormat(*m_device);
    DWORD_PTR tracks = 0;
    const int result =
        AudioResultOf(m_device->Status(MCI_STATUS_NUMBER_OF_TRACKS, MCI_WAIT, &tracks));
    // A drive that cannot read a table of contents has no readable disc, whatever its driver
    // calls the failure.
    if (result != kAudioOk) return result == kAudioCommandFailed ? kAudioNoDisc : result;
    if (tracks == 0) return kAudioNoDisc;
    *count = int(tracks);
    return kAudioOk;
  }

  int Mode(AudioMode* mode) override {
    DWORD_PTR value = 0;
    const MCIERROR error = m_device->Status(MCI_STATUS_MODE, MCI_WAIT, &value);
    *mode = error == 0 ? AudioModeOf(value) : AudioMode::kNotReady;
    return AudioResultOf(error);
  }

  int Position(uint32_t* tmsf) override {
    DWORD_PTR value = 0;
    const int result = AudioResultOf(m_device->Status(MCI_STATUS_POSITION, MCI_WAIT, &value));
    if (result == kAudioOk) *tmsf = uint32_t(value);
    return result;
  }

  int PlayFrom(uint32_t tmsf) override {
    MCI_PLAY_PARMS play = {};
    play.dwFrom = tmsf;
    return Reported(m_device->Send(MCI_PLAY, MCI_FROM, &play));
  }

  int Resume() override {
    MCI_PLAY_PARMS play = {};
    return Reported(m_device->Send(MCI_PLAY, 0, &play));
  }

  int SeekTo(uint32_t tmsf) override {
    MCI_SEEK_PARMS seek = {};
    seek.dwTo = tmsf;
    return Reported(m_device->Send(MCI_SEEK, MCI_TO, &seek));
  }

  int Stop() override { return Reported(m_device->Send(MCI_STOP, MCI_WAIT, nullptr)); }

  int SetDoor(bool open) override {
    MCI_SET_PARMS set = {};
    const DWORD door = open ? MCI_SET_DOOR_OPEN : MCI_SET_DOOR_CLOSED;
    return Reported(m_device->Send(MCI_SET, door | MCI_WAIT, &set));
  }

 private:
  std::unique_ptr<MciDevice> m_device;
};

}  // namespace

std::vector<std::string> ListCdDevices() {
  std::vector<std::string> devices;
  const DWORD present = GetLogicalDrives();
  for (char letter = 'D'; letter <= 'Z'; ++letter) {
    if (!(present & (DWORD{1} << (letter - 'A')))) continue;
    const char root[4] = {letter, ':', '\\', '\0'};
    if (GetDriveTypeA(root) == DRIVE_CDROM) devices.push_back(std::string(1, letter) + ":");
  }
  return devices;
}

int OpenCdDrive(int driveIndex, std::unique_ptr<CdDrive>* out) {
  out->reset();
  // Drive 0 is the system's default CD audio device; B: and C: are never CD drives.
  if (driveIndex != 0 && (driveIndex < kFirstCdLetterIndex || driveIndex > 'Z' - 'A'))
    return kAudioNoDevice;
  MCI_OPEN_PARMSA open = {};
  open.lpstrDeviceType = reinterpret_cast<LPCSTR>(MCI_DEVTYPE_CD_AUDIO);
  DWORD flags = MCI_OPEN_TYPE | MCI_OPEN_TYPE_ID | MCI_OPEN_SHAREABLE | MCI_WAIT;
  const char element[3] = {char('A' + driveIndex), ':', '\0'};
  if (driveIndex != 0) {
    open.lpstrElementName = element;
    flags |= MCI_OPEN_ELEMENT;
  }
  auto device = std::make_unique<MciDevice>();
  // A drive that does not open is no drive.
  if (Reported(device->Open(flags, &open)) != kAudioOk) return kAudioNoDevice;
  SetTimeFormat(*device);
  *out = std::make_unique<MciCdDrive>(std::move(device));
  return kAudioOk;
}

}  // namespace platform
