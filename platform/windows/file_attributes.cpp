/*
 * Reads a path's attributes from the system and can clear the read-only one, keeping the rest.
 */
#include "platform/file_attributes.h"

#include <windows.h>

namespace platform {

bool FileAttributesReadable(const char* path) {
  return GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES;
}

bool SetNormalFileAttributes(const char* path) {
  const DWORD attributes = GetFileAttributesA(path);
  if (attributes == INVALID_FILE_ATTRIBUTES) return false;
  // Nothing is written when the bit is already clear, which counts as success.
  if ((attributes & FILE_ATTRIBUTE_READONLY) == 0) return true;
  return SetFileAttributesA(path, attributes & ~static_cast<DWORD>(FILE_ATTRIBUTE_READONLY)) != 0;
}

}  // namespace platform
