#pragma once
// The window class of the desktop window. Services whose own windows are children of the desktop
// window (a clip's video window) find its native window by this class in this process.

#include <windows.h>

namespace platform::windows {

inline constexpr const char* kDesktopWindowClass = "BrontavelDesktopWindow";

// The desktop window of this process; null while none is open.
HWND FindDesktopWindow();

}  // namespace platform::windows
