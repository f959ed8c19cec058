/*
 * Tells whether stat can examine a path, and adds the owner's write permission to a file while
 * keeping its other mode bits.
 */
#include "platform/file_attributes.h"

#include <sys/stat.h>

namespace platform {

bool FileAttributesReadable(const char* path) {
  struct stat status;
  return ::stat(path, &status) == 0;
}

bool SetNormalFileAttributes(const char* path) {
  struct stat status;
  if (::stat(path, &status) != 0) return false;
  mode_t mode = status.st_mode & 07777;
  if ((mode & S_IWUSR) != 0) return true;
  return ::chmod(path, mode | S_IWUSR) == 0;
}

}  // namespace platform
