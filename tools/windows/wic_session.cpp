/*
 * Opens COM for the current thread, creates the imaging factory and undoes both in reverse.
 * m_result holds the outcome of the last step tried, from which Error builds its message.
 * WicReason is shared with the encoding and decoding code and words any failed imaging call.
 */
#include "tools/windows/wic_session.h"

#include <objbase.h>

#include <cstdio>

WicSession::WicSession() {
  // Success includes the case where the thread already has COM in this mode, and that call needs
  // its own CoUninitialize too. A refused mode change must not be balanced by one.
  m_result = CoInitializeEx(nullptr, COINIT_MULTITHREADED);
  // A thread that already has COM in another mode keeps it; the factory works in either.
  m_uninitialise = SUCCEEDED(m_result);
  if (FAILED(m_result) && m_result != RPC_E_CHANGED_MODE) return;
  // Replaces the COM result, so a tolerated mode change is not reported as the error.
  m_result = CoCreateInstance(CLSID_WICImagingFactory, nullptr, CLSCTX_INPROC_SERVER,
                              IID_PPV_ARGS(&m_factory));
}

WicSession::~WicSession() {
  // Released by hand because the member's own destructor would run only after CoUninitialize.
  m_factory.Reset();
  if (m_uninitialise) CoUninitialize();
}

std::string WicSession::Error() const {
  return "the Windows Imaging Component is not available (" + WicReason(m_result) + ")";
}

// Most of the fixed texts speak of "its" data, as they follow a message that names the picture.
// Other codes take the system's text, trimmed to fit inside a sentence, or else the code in
// hexadecimal.
std::string WicReason(HRESULT result) {
  switch (result) {
    case WINCODEC_ERR_BADHEADER:
      return "its header is damaged";
    case WINCODEC_ERR_BADIMAGE:
    case WINCODEC_ERR_FRAMEMISSING:
      return "its picture data is damaged";
    case WINCODEC_ERR_STREAMREAD:
    case WINCODEC_ERR_STREAMNOTAVAILABLE:
      return "its data ends early";
    case WINCODEC_ERR_COMPONENTNOTFOUND:
    case WINCODEC_ERR_UNKNOWNIMAGEFORMAT:
      return "the system has no codec that reads it";
    case WINCODEC_ERR_UNSUPPORTEDPIXELFORMAT:
      return "its pixel format is not supported";
    case E_OUTOFMEMORY:
      return "out of memory";
    default:
      break;
  }
  char text[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                static_cast<DWORD>(result), 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r' ||
                        text[length - 1] == '.' || text[length - 1] == ' '))
    text[--length] = '\0';
  if (length > 0) return text;
  std::snprintf(text, sizeof text, "error 0x%08lx", static_cast<unsigned long>(result));
  return text;
}
