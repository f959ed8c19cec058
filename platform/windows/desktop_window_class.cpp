#include "platform/windows/desktop_window_class.h"

namespace platform::windows {

HWND FindDesktopWindow() {
  const DWORD process = GetCurrentProcessId();
  HWND window = nullptr;
  // Another program's window of the same class is not ours to own children of.
  while ((window = FindWindowExA(nullptr, window, kDesktopWindowClass, nullptr)) != nullptr) {
    DWORD owner = 0;
    GetWindowThreadProcessId(window, &owner);
    if (owner == process) return window;
  }
  return nullptr;
}

}  // namespace platform::windows
