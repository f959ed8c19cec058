#pragma once
// The desktop's own modal box with an OK button, behind platform::MessageBox (which first routes
// boxes to the test hook or to standard error).

namespace platform {

// Shows the box and returns when it has been answered; false when no box could be shown.
bool ShowSystemMessageBox(const char* text, const char* caption);

}  // namespace platform
