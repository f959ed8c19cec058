#include <cstdio>
#include <cstring>

#include "platform/structured_storage.h"

namespace platform {

// The eight bytes every compound file starts with, whatever reads it afterwards.
bool IsStorageFile(const std::string& path) {
  static const unsigned char kSignature[8] = {0xD0, 0xCF, 0x11, 0xE0, 0xA1, 0xB1, 0x1A, 0xE1};
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return false;
  unsigned char head[8];
  bool match = std::fread(head, 1, sizeof head, file) == sizeof head &&
               std::memcmp(head, kSignature, sizeof head) == 0;
  std::fclose(file);
  return match;
}

}  // namespace platform
