/*
 * Maps drive letters to CD devices by their place in the kernel's list: D is the first, E the
 * second. The list is read again at each lookup, so a letter follows the list as it stands then.
 */
#include "platform/cd_drives.h"

#include <cctype>
#include <fstream>
#include <sstream>
#include <vector>

namespace platform {
namespace {

// The kernel's list of CD devices, in its own order ("drive name:" of the cdrom info table).
std::vector<std::string> CdDevices() {
  std::vector<std::string> devices;
  std::ifstream info("/proc/sys/dev/cdrom/info");
  std::string line;
  while (std::getline(info, line)) {
    if (line.rfind("drive name:", 0) != 0) continue;
    // The prefix is 11 characters long; names parted by blanks follow, so "drive name: sr1 sr0"
    // makes D /dev/sr1.
    std::istringstream names(line.substr(11));
    std::string name;
    while (names >> name) devices.push_back("/dev/" + name);
  }
  return devices;
}

}  // namespace

std::string CdDeviceForDrive(char letter) {
  int upper = std::toupper(static_cast<unsigned char>(letter));
  if (upper < 'D' || upper > 'Z') return std::string();
  std::vector<std::string> devices = CdDevices();
  std::size_t index = static_cast<std::size_t>(upper - 'D');
  return index < devices.size() ? devices[index] : std::string();
}

bool IsCdromDriveRoot(const char* root) {
  if (!root || !root[0] || root[1] != ':') return false;
  return !CdDeviceForDrive(root[0]).empty();
}

}  // namespace platform
