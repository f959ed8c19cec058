#pragma once
#include <string>

namespace platform {

// The full path of the running program's own file (the executable that carries the film).
std::string GetModuleFileName();

}  // namespace platform
