#include "platform/cd_drive_letters.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <string>

namespace platform {
namespace {

// How many CD devices the kernel lists ("drive name:" of its cdrom table).
int CdDeviceCount() {
  // TODO(media): count ListCdDevices() once the CD drive layer is implemented.
  std::ifstream info("/proc/sys/dev/cdrom/info");
  std::string line;
  int count = 0;
  while (std::getline(info, line)) {
    if (line.rfind("drive name:", 0) != 0) continue;
    std::istringstream names(line.substr(11));
    std::string name;
    while (names >> name) ++count;
  }
  return count;
}

}  // namespace

bool IsCdromDriveRoot(const char* root) {
  if (!root || !root[0] || root[1] != ':') return false;
  int letter = std::toupper(static_cast<unsigned char>(root[0]));
  if (letter < 'D' || letter > 'Z') return false;
  return letter - 'D' < CdDeviceCount();
}

}  // namespace platform
