#pragma once
// The system's window behind the desktop window, for the Windows services that need a parent or
// an owner (dialogs, video windows). Only platform/windows/ includes this.

#include <windows.h>

#include "platform/desktop_window.h"

namespace platform {

// Null for a desktop window of another kind.
HWND DesktopWindowHandle(DesktopWindow& desktop);

}  // namespace platform
