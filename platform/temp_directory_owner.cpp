// The owner file of a run directory, read the same way on every system.
#include <cstdlib>
#include <string>

#include "platform/private_temp_directory.h"

namespace platform {
namespace {

// Decimal digits of at most `limit` characters from `at`: their end, or null.
const char* Digits(const char* at, const char* end, std::size_t limit) {
  const char* start = at;
  while (at < end && *at >= '0' && *at <= '9') ++at;
  std::size_t count = static_cast<std::size_t>(at - start);
  return count == 0 || count > limit ? nullptr : at;
}

}  // namespace

bool ParseTempDirectoryOwner(const char* text, std::size_t length, TempDirectoryOwner* owner) {
  const char* end = text + length;
  // Process ids are small numbers; start times are clock ticks since boot (Linux) or since 1601
  // in tenths of a microsecond (Windows), both within 20 digits.
  const char* pidEnd = Digits(text, end, 9);
  if (!pidEnd || pidEnd == end || *pidEnd != ' ') return false;
  const char* start = pidEnd + 1;
  const char* startEnd = Digits(start, end, 20);
  if (!startEnd || end - startEnd != 1 || *startEnd != '\n') return false;
  long pid = std::strtol(std::string(text, pidEnd).c_str(), nullptr, 10);
  if (pid <= 0) return false;
  owner->pid = pid;
  owner->startTime.assign(start, startEnd);
  return true;
}

}  // namespace platform
