/*
 * Holds the argument checks, input checks and failure report that the sub-commands share. A failed
 * file check hands its reason back as text, and CommandFailure turns such a text into standard
 * error output and an exit code.
 */
#include "tools/command_line.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

bool IsHelpOption(std::string_view arg) { return arg == "--help" || arg == "-h"; }

bool ParseDecimal(std::string_view text, std::int64_t low, std::int64_t high, std::int64_t& value) {
  // At most 18 digits stay below 10^18, which fits an int64, so the loop cannot overflow. Leading
  // zeros count towards the 18.
  if (text.empty() || text.size() > 18) return false;
  std::int64_t v = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return false;
    v = v * 10 + (c - '0');
  }
  if (v < low || v > high) return false;
  // Written only on success, so a caller's default survives a refused text.
  value = v;
  return true;
}

bool CheckInputFile(const std::string& path, std::string& error, const char* what) {
  std::string named = what ? std::string(what) + " " + path : path;
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    error = "cannot read " + named + ": " + std::strerror(errno);
    return false;
  }
  // The kind is settled before fopen, because opening a FIFO for reading can block until something
  // writes to it.
  const char* kind = S_ISDIR(st.st_mode)                          ? "it is a folder, not a file"
                     : S_ISFIFO(st.st_mode)                       ? "it is a FIFO, not a file"
                     : S_ISCHR(st.st_mode) || S_ISBLK(st.st_mode) ? "it is a device, not a file"
#ifdef S_ISSOCK  // no sockets in the file system on Windows
                     : S_ISSOCK(st.st_mode) ? "it is a socket, not a file"
#endif
                     : !S_ISREG(st.st_mode) ? "it is not a regular file"
                                            : nullptr;
  if (kind) {
    error = "cannot read " + named + ": " + kind;
    return false;
  }
  // stat succeeds even on a file the user may not read; only opening it shows that.
  std::FILE* probe = std::fopen(path.c_str(), "rb");
  if (!probe) {
    error = "cannot read " + named + ": " + std::strerror(errno);
    return false;
  }
  std::fclose(probe);
  return true;
}

int CommandFailure(const char* command, const std::string& message, const char* usage) {
  std::fprintf(stderr, "brontavel %s: %s\n", command, message.c_str());
  if (usage) std::fprintf(stderr, "%s", usage);
  return 1;
}
