#pragma once
// Whole pages straight from the system, for blocks of several megabytes that are written once:
// fresh pages read as zero, and huge pages (where the system has them) fault once per 2 MiB
// instead of once per 4 KiB.

#include <cstddef>

namespace platform {

inline constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// Zeroed pages, or null when the system gives none.
void* MapPages(std::size_t bytes);
// Advice only: asks for huge pages over [start, start + bytes); the pages work either way.
void AdviseHugePages(void* start, std::size_t bytes);
void UnmapPages(void* base, std::size_t bytes);

}  // namespace platform
