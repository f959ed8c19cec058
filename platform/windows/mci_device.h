#pragma once
// One open MCI device: opened from a parameter block, sent commands by id, asked for status
// items and closed with the object. Results are the system's MCI codes; AudioResultOf turns them
// into the program's audio codes.

#include <windows.h>

#include <mmsystem.h>

#include <string>

#include "platform/audio_device.h"

namespace platform {

class MciDevice {
 public:
  MciDevice() = default;
  ~MciDevice() { Close(); }
  MciDevice(const MciDevice&) = delete;
  MciDevice& operator=(const MciDevice&) = delete;

  // The block starts as MCI_OPEN_PARMSA does (also MCI_WAVE_OPEN_PARMSA); the element name goes
  // in as a field, never inside a command string, so any path is taken as it stands.
  MCIERROR Open(DWORD flags, MCI_OPEN_PARMSA* parms);
  MCIERROR Send(UINT command, DWORD flags, void* parms);
  MCIERROR Status(DWORD item, DWORD flags, DWORD_PTR* value);
  MCIERROR Close();
  bool IsOpen() const { return m_id != 0; }

 private:
  MCIDEVICEID m_id = 0;
};

// MCI_MODE_* to the program's modes; seeking and recording count as not ready.
AudioMode AudioModeOf(DWORD_PTR mciMode);

// The program's audio code for an MCI result.
int AudioResultOf(MCIERROR error);

// The system's text for an MCI result, or "Unknown m_Error!" when it has none.
std::string MciErrorText(MCIERROR error);

}  // namespace platform
