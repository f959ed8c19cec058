#pragma once
// CD drives by drive letter: the CD devices found on the machine get the letters D, E, ... in the
// order the system lists them, so that films which name a drive letter find the disc.

#include <string>

namespace platform {

// True when the root ("E:\") names a drive letter that a CD device has.
bool IsCdromDriveRoot(const char* root);

// The device behind a drive letter ("/dev/sr0"), or empty.
std::string CdDeviceForDrive(char letter);

}  // namespace platform
