#pragma once
// A program's command line on this system is one string that the program splits itself, by the
// rules of CommandLineToArgvW (which the C runtime follows too). Quoting by those rules gives
// each argument back whole: nothing in one can end it early or add another.

#include <string>
#include <vector>

namespace platform {

// One argument after the first, quoted only when it needs it.
std::string QuoteArgument(const std::string& argument);

// The whole command line for argv, argv[0] first. False when no command line can carry it: an
// empty vector, a character 0 in an argument, or a quote in the program's name (its name ends at
// the next quote, with no escapes).
bool BuildCommandLine(const std::vector<std::string>& argv, std::string* line);

}  // namespace platform
