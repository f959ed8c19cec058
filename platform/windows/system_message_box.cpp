#include "platform/system_message_box.h"

#include <windows.h>

namespace platform {

bool ShowSystemMessageBox(const char* text, const char* caption) {
  // Owned by the calling thread's active window (the desktop window on the window thread), so
  // that the box comes up in front of it and keeps it from taking input meanwhile.
  HWND owner = GetActiveWindow();
  UINT style = MB_OK | MB_SETFOREGROUND | (owner ? 0 : MB_TASKMODAL);
  return MessageBoxA(owner, text, caption, style) != 0;
}

}  // namespace platform
