#include "image/large_block.h"

#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/page_memory.h"

// The address sanitizer only sees malloc'ed blocks, and a recycled block would hide a use after
// free: under the sanitizers every block comes from malloc and goes back to free.
#if defined(__SANITIZE_ADDRESS__)
#define BRONTAVEL_PLAIN_BLOCKS 1
#endif
#if defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(memory_sanitizer)
#define BRONTAVEL_PLAIN_BLOCKS 1
#endif
#endif
#if !defined(BRONTAVEL_PLAIN_BLOCKS)
#define BRONTAVEL_HUGE_PAGES 1
#endif

namespace {

// Sits just before the block.
struct BlockHeader {
  void* base;                // what malloc or the page mapping returned
  std::size_t mapped_bytes;  // 0 for a malloc'ed block
  std::size_t bytes;         // asked for
  std::size_t capacity;      // usable
};
constexpr std::size_t kHeaderSpace = 64;
static_assert(sizeof(BlockHeader) <= kHeaderSpace);

#if defined(BRONTAVEL_HUGE_PAGES)
constexpr std::size_t kHugePage = platform::kHugePageBytes;
constexpr std::size_t kMappedFrom = std::size_t{4} << 20;
#endif

BlockHeader* HeaderOf(const uint8_t* block) {
  return reinterpret_cast<BlockHeader*>(const_cast<uint8_t*>(block) - kHeaderSpace);
}

// Keeps a few freed blocks for the next picture. The allocator hands blocks of this size back to
// the system when they are freed, and a mapping goes back with its pages, so without this every
// picture of a slide show would fault its planes and bitmap in again, the kernel clearing each
// page first (a tenth of a 12-megapixel decode). Mapped and malloc'ed blocks are kept apart, each
// within its budget (mapped: the planes and bitmap of one 24-megapixel picture); when a pool is
// full, the blocks freed longest ago make room, as the next picture is most like the last ones.
class BlockRecycler {
 public:
  static constexpr int kSlots = 8;
  static constexpr std::size_t kMaxKeptBytes = std::size_t{16} << 20;
  static constexpr std::size_t kMaxKeptMappedBytes = std::size_t{160} << 20;

  ~BlockRecycler() {
    for (Pool* pool : {&m_plain, &m_mapped}) {
      for (uint8_t*& block : pool->blocks) {
        if (block) Free(block);
        block = nullptr;
      }
    }
  }

  // Gives a block back to the system.
  static void Free(uint8_t* block);

  // A kept block of at least `bytes` and not much more, or null.
  uint8_t* Take(std::size_t bytes) {
    std::lock_guard<std::mutex> lock(m_mutex);
    Pool* best_pool = nullptr;
    int best = -1;
    for (Pool* pool : {&m_plain, &m_mapped}) {
      for (int i = 0; i < kSlots; ++i) {
        if (!pool->blocks[i]) continue;
        std::size_t capacity = HeaderOf(pool->blocks[i])->capacity;
        if (capacity < bytes || capacity / 2 > bytes) continue;
        if (best < 0 || capacity < HeaderOf(best_pool->blocks[best])->capacity) {
          best_pool = pool;
          best = i;
        }
      }
    }
    if (best < 0) return nullptr;
    uint8_t* block = best_pool->blocks[best];
    best_pool->blocks[best] = nullptr;
    best_pool->kept -= HeaderOf(block)->capacity;
    return block;
  }

  // 1 when the block is kept.
  int Keep(uint8_t* block) {
    const std::size_t capacity = HeaderOf(block)->capacity;
    const bool mapped = HeaderOf(block)->mapped_bytes != 0;
    const std::size_t budget = mapped ? kMaxKeptMappedBytes : kMaxKeptBytes;
    if (capacity > budget) return 0;
    std::lock_guard<std::mutex> lock(m_mutex);
    Pool& pool = mapped ? m_mapped : m_plain;
    for (;;) {
      int empty = -1, oldest = -1;
      for (int i = 0; i < kSlots; ++i) {
        if (!pool.blocks[i]) {
          if (empty < 0) empty = i;
        } else if (oldest < 0 || pool.ages[i] < pool.ages[oldest]) {
          oldest = i;
        }
      }
      if (empty >= 0 && pool.kept + capacity <= budget) {
        pool.blocks[empty] = block;
        pool.ages[empty] = ++m_uFreed;
        pool.kept += capacity;
        return 1;
      }
      pool.kept -= HeaderOf(pool.blocks[oldest])->capacity;
      Free(pool.blocks[oldest]);
      pool.blocks[oldest] = nullptr;
    }
  }

 private:
  struct Pool {
    uint8_t* blocks[kSlots] = {};
    uint64_t ages[kSlots] = {};  // when each was kept
    std::size_t kept = 0;        // bytes
  };

  std::mutex m_mutex;
  Pool m_plain;
  Pool m_mapped;
  uint64_t m_uFreed = 0;
};

void BlockRecycler::Free(uint8_t* block) {
  const BlockHeader header = *HeaderOf(block);
#if defined(BRONTAVEL_HUGE_PAGES)
  if (header.mapped_bytes) {
    platform::UnmapPages(header.base, header.mapped_bytes);
    return;
  }
#endif
  std::free(header.base);
}

#if !defined(BRONTAVEL_PLAIN_BLOCKS)
BlockRecycler& Recycler() {
  static BlockRecycler recycler;
  return recycler;
}
#endif

}  // namespace

uint8_t* AllocateLargeBlock(std::size_t bytes, bool zeroed) {
  if (bytes > SIZE_MAX / 2) return nullptr;
#if !defined(BRONTAVEL_PLAIN_BLOCKS)
  if (uint8_t* kept = Recycler().Take(bytes)) {
    HeaderOf(kept)->bytes = bytes;
    if (zeroed) std::memset(kept, 0, bytes);
    return kept;
  }
#endif
#if defined(BRONTAVEL_HUGE_PAGES)
  if (bytes >= kMappedFrom) {
    // Room for the header in front of the first huge-page boundary. Fresh mappings read as zero.
    std::size_t mapped = bytes + 2 * kHugePage;
    if (void* base = platform::MapPages(mapped)) {
      uintptr_t start =
          (reinterpret_cast<uintptr_t>(base) + kHeaderSpace + kHugePage - 1) & ~(kHugePage - 1);
      uint8_t* block = reinterpret_cast<uint8_t*>(start);
      platform::AdviseHugePages(block, bytes & ~(kHugePage - 1));
      *HeaderOf(block) = BlockHeader{base, mapped, bytes, bytes};
      return block;
    }
  }
#endif
  void* base = zeroed ? std::calloc(bytes + kHeaderSpace, 1) : std::malloc(bytes + kHeaderSpace);
  if (!base) return nullptr;
  uint8_t* block = static_cast<uint8_t*>(base) + kHeaderSpace;
  *HeaderOf(block) = BlockHeader{base, 0, bytes, bytes};
  return block;
}

void FreeLargeBlock(uint8_t* block) {
  if (!block) return;
#if !defined(BRONTAVEL_PLAIN_BLOCKS)
  if (Recycler().Keep(block)) return;
  BlockRecycler::Free(block);
#else
  std::free(HeaderOf(block)->base);
#endif
}

std::size_t LargeBlockSize(const uint8_t* block) { return block ? HeaderOf(block)->bytes : 0; }
