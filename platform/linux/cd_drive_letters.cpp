/*
 * Accepts a root such as D: when its letter, counted from D, falls within the device list: two
 * devices admit D and E.
 */
#include "platform/cd_drive_letters.h"

#include <cctype>

#include "platform/cd_drive.h"

namespace platform {

bool IsCdromDriveRoot(const char* root) {
  if (!root || !root[0] || root[1] != ':') return false;
  int letter = std::toupper(static_cast<unsigned char>(root[0]));
  if (letter < 'D' || letter > 'Z') return false;
  return static_cast<std::size_t>(letter - 'D') < ListCdDevices().size();
}

}  // namespace platform
