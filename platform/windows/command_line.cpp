#include "platform/windows/command_line.h"

namespace platform {

std::string QuoteArgument(const std::string& argument) {
  if (!argument.empty() && argument.find_first_of(" \t\n\v\"") == std::string::npos) {
    return argument;
  }
  // Inside quotes, backslashes are plain except in front of a quote: there each one is doubled
  // and the quote itself escaped; before the closing quote they are doubled.
  std::string quoted = "\"";
  std::size_t backslashes = 0;
  for (char c : argument) {
    if (c == '\\') {
      ++backslashes;
      continue;
    }
    if (c == '"') {
      quoted.append(backslashes * 2 + 1, '\\');
    } else {
      quoted.append(backslashes, '\\');
    }
    backslashes = 0;
    quoted += c;
  }
  quoted.append(backslashes * 2, '\\');
  quoted += '"';
  return quoted;
}

bool BuildCommandLine(const std::vector<std::string>& argv, std::string* line) {
  if (argv.empty() || argv[0].empty() || argv[0].find('"') != std::string::npos) return false;
  for (const std::string& argument : argv) {
    if (argument.find('\0') != std::string::npos) return false;
  }
  std::string text;
  text += '"';
  text += argv[0];
  text += '"';
  for (std::size_t i = 1; i < argv.size(); ++i) {
    text += ' ';
    text += QuoteArgument(argv[i]);
  }
  *line = std::move(text);
  return true;
}

}  // namespace platform
