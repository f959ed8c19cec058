/*
 * Runs a command through popen, draining its output before pclose collects the status.
 */
#include <sys/wait.h>

#include <cstdio>

#include "tests/support/run_command.h"

namespace test_support {

int RunCommand(const std::string& command, std::string* output) {
  std::string full = command + " 2>&1";
  std::FILE* pipe = ::popen(full.c_str(), "r");
  if (pipe == nullptr) return -1;
  std::string text;
  char buffer[4096];
  std::size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, got);
  // Reading to the end first keeps a full pipe from blocking the command.
  int status = ::pclose(pipe);
  if (output != nullptr) *output = text;
  // A missing program gives the shell's 127, not -1.
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

}  // namespace test_support
