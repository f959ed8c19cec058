#pragma once
#include <string>

// The Windows header maps this name to its own ANSI or wide function: a file that includes it
// (before this one) still means the platform's.
#ifdef GetModuleFileName
#undef GetModuleFileName
#endif

namespace platform {

// The full path of the running program's own file (the executable that carries the film).
std::string GetModuleFileName();

}  // namespace platform
