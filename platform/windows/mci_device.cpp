/*
 * Drives one MCI device by the id that opening it gave, and folds the system's many error codes
 * into a few audio results. Open keeps the id only on success, Send and Status fail without one,
 * and Close clears it, so closing twice does no harm.
 */
#include "platform/windows/mci_device.h"

namespace platform {

MCIERROR MciDevice::Open(DWORD flags, MCI_OPEN_PARMSA* parms) {
  // A device still open is closed first, since storing the new id would lose the old one.
  Close();
  parms->wDeviceID = 0;
  const MCIERROR error = mciSendCommandA(0, MCI_OPEN, flags, reinterpret_cast<DWORD_PTR>(parms));
  if (error == 0) m_id = parms->wDeviceID;
  return error;
}

MCIERROR MciDevice::Send(UINT command, DWORD flags, void* parms) {
  if (!m_id) return MCIERR_INVALID_DEVICE_ID;
  // Commands without parameters get an empty generic block in place of a null pointer.
  MCI_GENERIC_PARMS none = {};
  return mciSendCommandA(m_id, command, flags, reinterpret_cast<DWORD_PTR>(parms ? parms : &none));
}

MCIERROR MciDevice::Status(DWORD item, DWORD flags, DWORD_PTR* value) {
  MCI_STATUS_PARMS status = {};
  status.dwItem = item;
  const MCIERROR error = Send(MCI_STATUS, flags | MCI_STATUS_ITEM, &status);
  *value = error == 0 ? status.dwReturn : 0;
  return error;
}

MCIERROR MciDevice::Close() {
  if (!m_id) return 0;
  MCI_GENERIC_PARMS none = {};
  const MCIERROR error =
      mciSendCommandA(m_id, MCI_CLOSE, MCI_WAIT, reinterpret_cast<DWORD_PTR>(&none));
  // The id is dropped even when closing fails, so the destructor does not send the command again.
  m_id = 0;
  return error;
}

AudioMode AudioModeOf(DWORD_PTR mciMode) {
  switch (mciMode) {
    case MCI_MODE_STOP:
      return AudioMode::kStopped;
    case MCI_MODE_PLAY:
      return AudioMode::kPlaying;
    case MCI_MODE_PAUSE:
      return AudioMode::kPaused;
    case MCI_MODE_OPEN:
      return AudioMode::kOpen;
    default:
      return AudioMode::kNotReady;
  }
}

int AudioResultOf(MCIERROR error) {
  // The error code is in the low word; for device-specific errors the high word carries the
  // driver's id and would spoil the match.
  switch (LOWORD(error)) {
    case 0:
      return kAudioOk;
    case MCIERR_FILE_NOT_FOUND:
    case MCIERR_FILE_READ:
    case MCIERR_FILENAME_REQUIRED:
      return kAudioCannotOpenFile;
    case MCIERR_INVALID_FILE:
    case MCIERR_SEQ_DIV_INCOMPATIBLE:
    case MCIERR_WAVE_OUTPUTSUNSUITABLE:
    case MCIERR_WAVE_SETOUTPUTUNSUITABLE:
      return kAudioBadFormat;
    // A device that is busy gives the same result as one that is missing.
    case MCIERR_INVALID_DEVICE_ID:
    case MCIERR_INVALID_DEVICE_NAME:
    case MCIERR_CANNOT_LOAD_DRIVER:
    case MCIERR_DEVICE_NOT_INSTALLED:
    case MCIERR_DEVICE_OPEN:
    case MCIERR_WAVE_OUTPUTSINUSE:
    case MCIERR_WAVE_SETOUTPUTINUSE:
    case MCIERR_WAVE_OUTPUTUNSPECIFIED:
    case MCIERR_SEQ_NOMIDIPRESENT:
    case MCIERR_SEQ_PORT_INUSE:
    case MCIERR_SEQ_PORT_NONEXISTENT:
    case MCIERR_SEQ_PORT_MAPNODEVICE:
    case MCIERR_SEQ_PORT_MISCERROR:
    case MCIERR_SEQ_PORTUNSPECIFIED:
      return kAudioNoDevice;
    case MCIERR_DEVICE_NOT_READY:
    case MCIERR_HARDWARE:
      return kAudioNoDisc;
    case MCIERR_OUTOFRANGE:
      return kAudioBadTrack;
    default:
      return kAudioCommandFailed;
  }
}

std::string MciErrorText(MCIERROR error) {
  char text[256];
  if (!mciGetErrorStringA(error, text, sizeof text)) return "Unknown m_Error!";
  return text;
}

}  // namespace platform
