/*
 * Reads the running program's full path from its /proc link; the result is empty on failure.
 */
#include "platform/module_path.h"

#include <unistd.h>

#include <climits>

namespace platform {

std::string GetModuleFileName() {
  char buffer[PATH_MAX];
  ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
  if (length <= 0) return std::string();
  // readlink writes no terminating zero, so the length must be passed.
  return std::string(buffer, static_cast<std::size_t>(length));
}

}  // namespace platform
