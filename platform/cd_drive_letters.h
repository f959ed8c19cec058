#pragma once
// Drive letters of CD drives: the CD devices of the machine have the letters D, E, ... in the
// order the system lists them, so that a film that names a drive finds the disc.

namespace platform {

// True when the root ("E:\") names the letter of a CD drive.
bool IsCdromDriveRoot(const char* root);

}  // namespace platform
