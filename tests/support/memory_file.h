#pragma once
// A read-only stream over bytes in memory, for the readers that take a FILE*.

#include <cstddef>
#include <cstdio>

namespace test_support {

// Null when it cannot be made; the caller closes it with fclose. The bytes must outlive it.
std::FILE* OpenMemoryFile(const void* data, std::size_t size);

}  // namespace test_support
