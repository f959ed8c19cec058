#pragma once
// The small modeless box that shows how far long work on the window thread has come: a label, a
// bar from 0 to 100 and a percentage beside it. Every change is on the screen at once, although
// the window thread is too busy to handle messages.

#include <memory>

#include "platform/desktop_window.h"

namespace platform {

class ProgressDialog {
 public:
  virtual ~ProgressDialog() = default;
  // The bar at `position` (0 to 100) and the text beside it.
  virtual void SetPosition(int position, const char* percentText) = 0;
};

// Shows the box over the desktop window with the bar at 0 and "0%"; destroying it takes the box
// down. Null when it cannot be shown.
std::unique_ptr<ProgressDialog> OpenProgressDialog(DesktopWindow& desktop, const char* label);

}  // namespace platform
