/*
 * Picks the command that shows a presentation and splits it into words. The environment variable
 * wins over the first line of the settings file, and that over soffice if it is installed.
 */
#include "platform/viewer_setting.h"

#include <cstdlib>
#include <fstream>

#include "platform/process_spawn.h"

namespace platform {

namespace {

constexpr const char* kOfficeShow = "soffice --norestore --show";

// A variable that is set but empty counts as unset; an empty result means there is no place to
// look.
std::string ConfigFile() {
  const char* xdg = std::getenv("XDG_CONFIG_HOME");
  if (xdg && *xdg) return std::string(xdg) + "/brontavel/viewer";
  const char* home = std::getenv("HOME");
  if (home && *home) return std::string(home) + "/.config/brontavel/viewer";
  return {};
}

}  // namespace

int FindPresentationViewer(std::string* command) {
  const char* setting = std::getenv("BRONTAVEL_VIEWER");
  if (setting && *setting) {
    *command = setting;
    return 1;
  }
  const std::string file = ConfigFile();
  if (!file.empty()) {
    std::ifstream in(file);
    if (in) {
      std::string line;
      if (std::getline(in, line)) {
        while (!line.empty() && (line.back() == '\r' || line.back() == ' ')) line.pop_back();
        if (!line.empty()) *command = line;
      }
      // A file that opens ends the search even if its first line is blank; *command then keeps the
      // caller's value.
      return 1;
    }
  }
  if (FindProgram("soffice")) {
    *command = kOfficeShow;
    return 1;
  }
  return 0;
}

std::vector<std::string> SplitViewerCommand(const std::string& command) {
  std::vector<std::string> words;
  std::size_t start = 0;
  while (start < command.size()) {
    std::size_t end = command.find(' ', start);
    if (end == std::string::npos) end = command.size();
    // Runs of spaces give no empty words: "a  b" yields "a" and "b". Quotes have no special
    // meaning.
    if (end > start) words.push_back(command.substr(start, end - start));
    start = end + 1;
  }
  return words;
}

}  // namespace platform
