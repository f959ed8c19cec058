#include "platform/page_memory.h"

#include <windows.h>

namespace platform {

void* MapPages(std::size_t bytes) {
  return VirtualAlloc(nullptr, bytes, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
}

void AdviseHugePages(void* start, std::size_t bytes) {
  // Large pages are chosen when the memory is allocated, and only with a privilege a user does not
  // hold by default: pages already given cannot be turned into them.
  (void)start;
  (void)bytes;
}

void UnmapPages(void* base, std::size_t bytes) {
  (void)bytes;  // a release gives back the whole allocation
  if (base != nullptr) VirtualFree(base, 0, MEM_RELEASE);
}

}  // namespace platform
