#include "platform/cd_drive_letters.h"

#include <windows.h>

#include <cctype>

namespace platform {

bool IsCdromDriveRoot(const char* root) {
  if (!root || !root[0] || root[1] != ':') return false;
  const int letter = std::toupper(static_cast<unsigned char>(root[0]));
  if (letter < 'A' || letter > 'Z') return false;
  if ((GetLogicalDrives() & (DWORD{1} << (letter - 'A'))) == 0) return false;
  // The drive's own root, whatever followed the colon in the film.
  const char driveRoot[4] = {static_cast<char>(letter), ':', '\\', '\0'};
  return GetDriveTypeA(driveRoot) == DRIVE_CDROM;
}

}  // namespace platform
