#include "image/large_block.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "tests/image/image_fixtures.h"

namespace {

// Sizes on both sides of the point where blocks start to be mapped.
constexpr std::size_t kSizes[] = {1, 4095, (std::size_t{4} << 20) - 1, std::size_t{4} << 20,
                                  (std::size_t{9} << 20) + 17};

TEST(LargeBlock, ZeroedBlocksAreZeroAndKeepTheirSize) {
  for (std::size_t bytes : kSizes) {
    uint8_t* block = AllocateLargeBlock(bytes, true);
    ASSERT_NE(block, nullptr) << bytes;
    EXPECT_EQ(LargeBlockSize(block), bytes);
    EXPECT_EQ(reinterpret_cast<uintptr_t>(block) % 16, 0u);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < bytes; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u) << bytes;
    std::memset(block, 0xA5, bytes);
    EXPECT_EQ(block[bytes - 1], 0xA5);
    FreeLargeBlock(block);
  }
  FreeLargeBlock(nullptr);
  EXPECT_EQ(LargeBlockSize(nullptr), 0u);
}

// The next picture of the same size may get the block of the last one back.
TEST(LargeBlock, ReusedBlocksAreZeroedWhenAsked) {
  for (int round = 0; round < 3; ++round) {
    uint8_t* dirty = AllocateLargeBlock(300000, false);
    ASSERT_NE(dirty, nullptr);
    std::memset(dirty, 0x5A, 300000);
    FreeLargeBlock(dirty);
    uint8_t* block = AllocateLargeBlock(290000 + round, true);
    ASSERT_NE(block, nullptr);
    EXPECT_EQ(LargeBlockSize(block), 290000u + round);
    std::size_t nonzero = 0;
    for (std::size_t i = 0; i < 290000u + round; ++i) nonzero += block[i] != 0;
    EXPECT_EQ(nonzero, 0u);
    FreeLargeBlock(block);
  }
}

// Small pictures freed earlier must not crowd out the blocks of a large one: a slide show that
// moves on to camera-sized pictures gets their blocks back instead of new mappings.
TEST(LargeBlock, LargeBlocksAreKeptAfterManySmallOnes) {
  if (image_test::kSanitized) GTEST_SKIP() << "every block comes from malloc under the sanitizers";
  std::vector<uint8_t*> small;
  for (std::size_t i = 0; i < 12; ++i)
    small.push_back(AllocateLargeBlock(100000 + 1000 * i, false));
  for (uint8_t* block : small) FreeLargeBlock(block);
  const std::size_t bytes = std::size_t{12} << 20;
  uint8_t* first = AllocateLargeBlock(bytes, false);
  ASSERT_NE(first, nullptr);
  std::memset(first, 0x5A, bytes);
  FreeLargeBlock(first);
  // A new mapping would read as zeros; the kept block still holds what was written.
  uint8_t* again = AllocateLargeBlock(bytes - 4096, false);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(again[bytes / 2], 0x5A);
  FreeLargeBlock(again);
}

}  // namespace
