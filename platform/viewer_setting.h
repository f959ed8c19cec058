#pragma once
// Where the presentation viewer's command comes from. On Linux: BRONTAVEL_VIEWER, else the file
// $XDG_CONFIG_HOME/brontavel/viewer (else ~/.config/brontavel/viewer), else the office suite's
// show mode when it is installed. On Windows: the viewer's registry key, else BRONTAVEL_VIEWER.

#include <string>
#include <vector>

namespace platform {

// 0 when no viewer is set up at all. 1 when a setting exists; the command is filled only when the
// setting holds one (an empty configuration file leaves it alone).
int FindPresentationViewer(std::string* command);

// The command split into program and arguments: at spaces on Linux, by the system's command-line
// rules (quotes keep spaces in a word) on Windows.
std::vector<std::string> SplitViewerCommand(const std::string& command);

}  // namespace platform
