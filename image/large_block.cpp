#include "image/large_block.h"

#include <cstdlib>
#include <cstring>

#if defined(__linux__)
#include <sys/mman.h>
#define BRONTAVEL_HUGE_PAGES 1
#endif
// The address sanitizer only sees malloc'ed blocks; reads past a plane must stay visible to it.
#if defined(__SANITIZE_ADDRESS__)
#undef BRONTAVEL_HUGE_PAGES
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#undef BRONTAVEL_HUGE_PAGES
#endif
#endif

namespace {

// Sits just before the block.
struct BlockHeader {
  void* base;                // what malloc or mmap returned
  std::size_t mapped_bytes;  // 0 for a malloc'ed block
  std::size_t bytes;
  std::size_t reserved;
};
constexpr std::size_t kHeaderSpace = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSpace);

#if defined(BRONTAVEL_HUGE_PAGES)
constexpr std::size_t kHugePage = std::size_t{2} << 20;
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
#endif

BlockHeader* HeaderOf(const uint8_t* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(block) - kHeaderSpace);
}

}  // namespace

uint8_t* AllocateLargeBlock(std::size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX / 2) return nullptr;
#if defined(BRONTAVEL_HUGE_PAGES)
  if (bytes >= kMappedFrom) {
    // Room for the header in front of the first huge-page boundary. Fresh mappings read as zero.
    std::size_t mapped = bytes + 2 * kHugePage;
    void* base = mmap(nullptr, mapped, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (base != MAP_FAILED) {
      uintptr_t start = (reinterpret_cast<uintptr_t>(base) + kHeaderSpace + kHugePage - 1) & ~(kHugePage - 1);
      uint8_t* block = reinterpret_cast<uint8_t*>(start);
      // Advice only: without huge pages the block still works with small ones.
      madvise(block, bytes & ~(kHugePage - 1), MADV_HUGEPAGE);
      *HeaderOf(block) = BlockHeader{base, mapped, bytes, 0};
      return block;
    }
  }
#endif
  void* base = zeroed ? std::calloc(bytes + kHeaderSpace, 1) : std::malloc(bytes + kHeaderSpace);
  if (!base) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(base) + kHeaderSpace;
  *HeaderOf(block) = BlockHeader{base, 0, bytes, 0};
  return block;
}

void FreeLargeBlock(uint8_t* block) {
  if (!block) return;
  BlockHeader header = *HeaderOf(block);
#if defined(BRONTAVEL_HUGE_PAGES)
  if (header.mapped_bytes) {
    munmap(header.base, header.mapped_bytes);
    return;
  }
#endif
  std::free(header.base);
}

std::size_t LargeBlockSize(const uint8_t* block) { return block ? HeaderOf(block)->bytes : 0; }
