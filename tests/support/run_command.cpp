/*
 * Asks the shell for a program and the environment for CI.
 */
#include "tests/support/run_command.h"

#include <cstdlib>

namespace test_support {

bool HaveTool(const std::string& program) {
  return RunCommand("command -v '" + program + "' >/dev/null") == 0;
}

bool InCi() {
  const char* ci = std::getenv("CI");
  // Other values count as CI, even "no" or "FALSE".
  return ci != nullptr && *ci != '\0' && std::string(ci) != "0" && std::string(ci) != "false";
}

}  // namespace test_support
