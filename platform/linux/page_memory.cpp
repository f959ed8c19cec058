/*
 * Maps and unmaps private, zero-filled memory straight from the kernel, with a hint for huge pages
 * where the system has them.
 */
#include "platform/page_memory.h"

#include <sys/mman.h>

namespace platform {

void* MapPages(std::size_t bytes) {
  void* base = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  // mmap signals failure with MAP_FAILED, which is not null.
  return base == MAP_FAILED ? nullptr : base;
}

void AdviseHugePages(void* start, std::size_t bytes) {
#if defined(MADV_HUGEPAGE)
  madvise(start, bytes, MADV_HUGEPAGE);
#else
  (void)start;
  (void)bytes;
#endif
}

void UnmapPages(void* base, std::size_t bytes) { munmap(base, bytes); }

}  // namespace platform
