#include <windows.h>

#include <vector>

// After windows.h, so that the name is the platform's own.
#include "platform/module_path.h"

namespace platform {

std::string GetModuleFileName() {
  // A path that fills the buffer may have been cut: the buffer grows until it holds it whole.
  std::vector<char> buffer(MAX_PATH);
  for (;;) {
    const DWORD size = static_cast<DWORD>(buffer.size());
    const DWORD length = ::GetModuleFileNameA(nullptr, buffer.data(), size);
    if (length == 0) return std::string();
    if (length < size) return std::string(buffer.data(), length);
    if (buffer.size() >= 32768) return std::string();  // longer than any path
    buffer.resize(buffer.size() * 2);
  }
}

}  // namespace platform
