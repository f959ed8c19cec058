/*
 * Wraps the POSIX calls needed to write an output file: looking at paths, creating a file,
 * flushing it and renaming it. Failures come back as false or null, in most functions with the
 * system's reason as text.
 */
#include "tools/output_file_system.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

bool LookAtPath(const std::string& path, PathKind& kind, std::string& reason) {
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) {
    // A missing path is an answer, not a failure. stat follows symbolic links, so a link to
    // nothing counts as missing too.
    if (errno != ENOENT) {
      reason = std::strerror(errno);
      return false;
    }
    kind = PathKind::Missing;
    return true;
  }
  kind = S_ISREG(st.st_mode)   ? PathKind::RegularFile
         : S_ISDIR(st.st_mode) ? PathKind::Folder
                               : PathKind::Other;
  return true;
}

bool IsSameFile(const std::string& first, const std::string& second) {
  struct stat a {
  }, b{};
  // Compares device and inode, so two spellings or hard links of one file match; a path that
  // cannot be examined matches nothing.
  return ::stat(first.c_str(), &a) == 0 && ::stat(second.c_str(), &b) == 0 &&
         a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

bool CanWriteInFolder(const std::string& folder, std::string& reason) {
  // Adding an entry to a folder takes both write and search permission.
  if (::access(folder.c_str(), W_OK | X_OK) == 0) return true;
  reason = std::strerror(errno);
  return false;
}

std::FILE* CreateNewFile(const std::string& path, unsigned mode, bool& exists,
                         std::string& reason) {
  exists = false;
  // O_EXCL makes the existence test and the creation one step, so an existing file is never opened
  // or cut short.
  int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, static_cast<mode_t>(mode));
  if (fd < 0) {
    exists = errno == EEXIST;
    reason = std::strerror(errno);
    return nullptr;
  }
  std::FILE* stream = ::fdopen(fd, "wb");
  if (!stream) {
    reason = std::strerror(errno);
    ::close(fd);
    ::unlink(path.c_str());
  }
  return stream;
}

bool FlushToDisk(std::FILE* stream, std::string& reason) {
  // Cleared so that an earlier write error, known only from ferror, is not explained with a stale
  // errno.
  errno = 0;
  if (std::fflush(stream) == 0 && !std::ferror(stream) && ::fsync(::fileno(stream)) == 0)
    return true;
  reason = errno != 0 ? std::strerror(errno) : "the write was cut short";
  return false;
}

bool MoveIntoPlace(const std::string& from, const std::string& to, std::string& reason) {
  // rename replaces an existing target in one step, but fails when the two paths lie on different
  // file systems.
  if (::rename(from.c_str(), to.c_str()) == 0) return true;
  reason = std::strerror(errno);
  return false;
}
