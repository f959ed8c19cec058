// The SIMD transforms and colour conversion give the bytes of the plain fixed-point and
// double-precision steps for every input.
#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "image/colour_convert.h"
#include "image/idct.h"
#include "platform/cpu_features.h"
#include "tests/image/image_fixtures.h"

namespace {

// Two of the four draws land in the default case, so about half of the blocks are realistic and
// the other half stress saturation.
void RandomBlock(std::mt19937& rng, int16_t* block) {
  std::memset(block, 0, 128);
  switch (rng() % 4) {
    case 0:  // anything, saturating freely
      for (int i = 0; i < 64; ++i) block[i] = static_cast<int16_t>(rng());
      break;
    case 1:  // large values near the 16-bit limits
      // The arithmetic is unsigned and may wrap, but the cast to 16 bits brings back the intended
      // value: 32704 to 32767, or -32768 to -32705.
      for (int i = 0; i < 64; ++i)
        block[i] = static_cast<int16_t>((rng() & 1) ? 32767 - rng() % 64 : -32768 + rng() % 64);
      break;
    default: {  // a few realistic coefficients
      int count = 1 + static_cast<int>(rng() % 12);
      // Positions may repeat, so count is an upper limit on the coefficients set.
      for (int i = 0; i < count; ++i)
        block[rng() % 64] = static_cast<int16_t>(static_cast<int>(rng() % 2048) - 1024);
      // A DC of 1024 alone gives sample 128, so the block varies around mid-grey instead of around
      // 0, where clamping would hide differences.
      block[0] = static_cast<int16_t>(block[0] + 1024);
    }
  }
}

// The tests call kernels directly, without dispatch, so each AVX2 call has to be guarded by this;
// on a CPU without AVX2 it would be an illegal instruction.
bool HaveAvx2() { return platform::BestSimdLevel() >= platform::SimdLevel::kAvx2; }

}  // namespace

TEST(IdctKernels, PrescaleAndDcLevels) {
  const int16_t row0[8] = {16384, 22725, 21407, 19266, 16384, 12873, 8867, 4520};
  for (int c = 0; c < 8; ++c) EXPECT_EQ(GetIdctPrescale().factor[c], row0[c]);
  for (int16_t dc : {int16_t(1024), int16_t(1032), int16_t(0), int16_t(-5000), int16_t(32767),
                     int16_t(-32768)}) {
    int16_t block[64] = {};
    block[0] = dc;
    uint8_t out[64];
    IdctStoreScalar(block, out, 8);
    // A block with nothing but DC is flat, so all 64 samples must equal the one-value shortcut,
    // also at the ends of the 16-bit range.
    for (int i = 0; i < 64; ++i) ASSERT_EQ(out[i], IdctDcOnlySample(dc)) << dc;
  }
  // Eight DC steps make one sample level: 1024 / 8 = 128 and 1032 / 8 = 129.
  EXPECT_EQ(IdctDcOnlySample(1024), 128);
  EXPECT_EQ(IdctDcOnlySample(1032), 129);
}

TEST(IdctKernels, SimdMatchesScalarOnRandomBlocks) {
  // SSE2 is required rather than skipped, because its kernel is called below without a check.
  ASSERT_GE(platform::BestSimdLevel(), platform::SimdLevel::kSse2);
  const bool avx2 = HaveAvx2();
  const int blocks = image_test::kSanitized ? 100000 : 2000000;
  std::mt19937 rng(12345);
  alignas(32) int16_t a[64], b[64];
  // The stride of 24 is wider than the 8 samples of a row, so a kernel that ignored it would put
  // rows in the wrong place. The 16 bytes between rows are never initialised, which is why rows
  // are compared one at a time.
  uint8_t expect_a[8 * 24], expect_b[8 * 24], got_a[8 * 24], got_b[8 * 24];
  for (int n = 0; n < blocks; n += 2) {
    RandomBlock(rng, a);
    RandomBlock(rng, b);
    IdctStoreScalar(a, expect_a, 24);
    IdctStoreScalar(b, expect_b, 24);
    IdctStoreSse2(a, got_a, 24);
    for (int r = 0; r < 8; ++r)
      ASSERT_EQ(0, std::memcmp(expect_a + 24 * r, got_a + 24 * r, 8)) << "SSE2 block " << n;
    if (avx2) {
      // Two independent blocks go through one call, and both are compared so that a mix-up between
      // the halves shows.
      IdctStorePairAvx2(a, got_a, 24, b, got_b, 24);
      for (int r = 0; r < 8; ++r) {
        ASSERT_EQ(0, std::memcmp(expect_a + 24 * r, got_a + 24 * r, 8)) << "AVX2 block " << n;
        ASSERT_EQ(0, std::memcmp(expect_b + 24 * r, got_b + 24 * r, 8)) << "AVX2 block " << n + 1;
      }
    }
  }
}

TEST(ColourKernels, EveryTripleMatchesTheDoubleFormulas) {
  std::vector<AssembleRowFn> kernels = {AssembleRowScalar, AssembleRowSse2};
  if (HaveAvx2()) kernels.push_back(AssembleRowAvx2);
  // Under the sanitizers a strided sweep keeps the run short; the release run takes all pairs.
  const int step = image_test::kSanitized ? 7 : 1;
  uint8_t luma[256], cb[256], cr[256];
  for (int y = 0; y < 256; ++y) luma[y] = static_cast<uint8_t>(y);
  uint8_t expected[256 * 3], got[256 * 3 + 16];
  for (AssembleRowFn kernel : kernels) {
    ColourRowConverter converter(kernel);
    // The key holds Cb in its high byte and Cr in its low byte: 20146 is Cb 78, Cr 178. The
    // sanitizer step of 7 is odd, so Cr still takes all its values.
    for (int key = 0; key < 65536; key += step) {
      // Chroma is constant over the row while luma runs from 0 to 255, so one conversion covers a
      // pair with every Y.
      std::memset(cb, key >> 8, sizeof(cb));
      std::memset(cr, key & 0xFF, sizeof(cr));
      for (int y = 0; y < 256; ++y) ConvertPixelExact(y, key >> 8, key & 0xFF, expected + 3 * y);
      // Convert is given no chroma, so Prepare has to come first for each new pair. The converter
      // is reused, which also shows that nothing of the previous pair remains.
      converter.Prepare(cb, cr, 256);
      converter.Convert(luma, 0, 256, got);
      ASSERT_EQ(0, std::memcmp(expected, got, sizeof(expected)))
          << "Cb " << (key >> 8) << " Cr " << (key & 0xFF);
    }
  }
}

TEST(ColourKernels, ChromaReplicationAcrossAndTailColumns) {
  std::mt19937 rng(9);
  for (int h_shift = 0; h_shift <= 2; ++h_shift) {
    for (int width : {8, 16, 24, 40, 104, 1000}) {
      std::vector<uint8_t> luma(static_cast<std::size_t>(width)),
          cb(static_cast<std::size_t>(width)), cr(static_cast<std::size_t>(width));
      for (int i = 0; i < width; ++i) {
        luma[static_cast<std::size_t>(i)] = static_cast<uint8_t>(rng());
        cb[static_cast<std::size_t>(i)] = static_cast<uint8_t>(rng());
        cr[static_cast<std::size_t>(i)] = static_cast<uint8_t>(rng());
      }
      // Force the irregular pair into the row once.
      cb[0] = 78;
      cr[0] = 178;
      std::vector<uint8_t> expected(static_cast<std::size_t>(width) * 3);
      for (int x = 0; x < width; ++x) {
        // Each chroma sample serves 1 << h_shift pixels without smoothing: with h_shift 2, pixels
        // 4 to 7 all use sample 1.
        ConvertPixelExact(
            luma[static_cast<std::size_t>(x)], cb[static_cast<std::size_t>(x >> h_shift)],
            cr[static_cast<std::size_t>(x >> h_shift)], &expected[static_cast<std::size_t>(3 * x)]);
      }
      for (AssembleRowFn kernel : {AssembleRowScalar, AssembleRowSse2, AssembleRowAvx2}) {
        if (kernel == AssembleRowAvx2 && !HaveAvx2()) continue;
        ColourRowConverter converter(kernel);
        // The count is in chroma samples, not pixels: 24 pixels at h_shift 2 need 6.
        converter.Prepare(cb.data(), cr.data(), width >> h_shift);
        // The extra last byte is a guard against writing past the row. It is removed before the
        // comparison so that the sizes match.
        std::vector<uint8_t> got(static_cast<std::size_t>(width) * 3 + 1, 0xAB);
        converter.Convert(luma.data(), h_shift, width, got.data());
        EXPECT_EQ(got.back(), 0xAB) << "wrote past the row";
        got.pop_back();
        EXPECT_TRUE(got == expected) << "h_shift " << h_shift << " width " << width;
      }
    }
  }
}

// Full-resolution rows straight from Y, Cb and Cr: the AVX2 kernel writes the bytes and the
// list of its table twin, and with the listed pixels recomputed every pixel is exact.
TEST(ColourKernels, FullResolutionRowsMatchTheTwinAndTheDoubleFormulas) {
  // The scalar kernel must stay first: check takes its output as the twin that later kernels are
  // compared with.
  std::vector<ConvertRow444Fn> kernels = {ConvertRow444Scalar};
  if (HaveAvx2()) kernels.push_back(ConvertRow444Avx2);
  // An ASSERT inside the lambda leaves only the lambda, so after a failed row the test goes on
  // with the next one.
  auto check = [&kernels](const std::vector<uint8_t>& luma, const std::vector<uint8_t>& cb,
                          const std::vector<uint8_t>& cr, const char* what) {
    const int width = static_cast<int>(luma.size());
    std::vector<uint8_t> twin(luma.size() * 3 + 1, 0xAB);
    // -7 cannot be a pixel index. As whole lists are compared, entries written beyond the returned
    // count are noticed too.
    std::vector<int> twin_list(luma.size() + 1, -7);
    int twin_count = 0;
    for (ConvertRow444Fn kernel : kernels) {
      std::vector<uint8_t> got(luma.size() * 3 + 1, 0xAB);
      std::vector<int> list(luma.size() + 1, -7);
      int count = kernel(luma.data(), cb.data(), cr.data(), width, got.data(), list.data());
      ASSERT_EQ(got.back(), 0xAB) << what << ": wrote past the row";
      if (kernel == ConvertRow444Scalar) {
        // The copies are taken before the listed pixels are recomputed below, so kernels are
        // compared by their raw output.
        twin = got;
        twin_list = list;
        twin_count = count;
      } else {
        ASSERT_EQ(count, twin_count) << what;
        ASSERT_TRUE(list == twin_list) << what;
        ASSERT_TRUE(got == twin) << what;
      }
      // The kernel's bytes need not be exact for the pixels it lists. Once these are replaced, a
      // remaining mismatch means a pixel that should have been listed was not.
      for (int k = 0; k < count; ++k) {
        std::size_t x = static_cast<std::size_t>(list[static_cast<std::size_t>(k)]);
        ConvertPixelExact(luma[x], cb[x], cr[x], &got[3 * x]);
      }
      for (std::size_t x = 0; x < luma.size(); ++x) {
        uint8_t expected[3];
        ConvertPixelExact(luma[x], cb[x], cr[x], expected);
        ASSERT_EQ(0, std::memcmp(expected, &got[3 * x], 3))
            << what << ": pixel " << x << " Y " << int(luma[x]) << " Cb " << int(cb[x]) << " Cr "
            << int(cr[x]);
      }
    }
  };
  // Every pair with every Y: one row per Cb value, Y and Cr running through the row.
  const int step = image_test::kSanitized ? 5 : 1;
  std::vector<uint8_t> luma(65536), cb(65536), cr(65536);
  for (int c = 0; c < 256; c += step) {
    for (int i = 0; i < 65536; ++i) {
      luma[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i >> 8);
      cb[static_cast<std::size_t>(i)] = static_cast<uint8_t>(c);
      // 7 is odd, so over the 256 entries sharing one Y this takes each Cr once, and adding Y
      // shifts the order from one Y to the next. Entry 256 has Y 1 and Cr 1, entry 257 has Cr 8.
      cr[static_cast<std::size_t>(i)] = static_cast<uint8_t>(i * 7 + (i >> 8));
    }
    check(luma, cb, cr, "sweep");
  }
  // Short rows and tails, with the pairs that go through the tables in different lanes.
  std::mt19937 rng(5);
  // 31, 32 and 33 lie on both sides of a 32-pixel boundary, and 1 and 8 are shorter than that.
  for (int width : {1, 8, 31, 32, 33, 64, 104, 1000}) {
    std::vector<uint8_t> y(static_cast<std::size_t>(width)), b(y.size()), r(y.size());
    for (std::size_t i = 0; i < y.size(); ++i) {
      y[i] = static_cast<uint8_t>(rng());
      b[i] = static_cast<uint8_t>(rng());
      r[i] = static_cast<uint8_t>(rng());
    }
    const uint8_t special[][2] = {{78, 178}, {178, 78}, {3, 0}, {253, 255}};
    for (int i = 0; i < 4; ++i) {
      // In wide rows the pairs land at 5, 18, 31 and 44; width 8 wraps them to 5, 2, 7 and 4. At
      // width 1 they all fall on pixel 0 and the last one stays.
      std::size_t at = static_cast<std::size_t>((i * 13 + 5) % width);
      b[at] = special[i][0];
      r[at] = special[i][1];
    }
    check(y, b, r, "tail");
  }
}

TEST(ColourKernels, ComputedOffsetsMatchTheTablesForEveryPair) {
  if (!HaveAvx2()) GTEST_SKIP() << "no AVX2";
  // Every (Cb, Cr) pair once, then shorter rows from odd starts for the tails.
  std::vector<uint8_t> cb(65536), cr(65536);
  for (int key = 0; key < 65536; ++key) {
    cb[static_cast<std::size_t>(key)] = static_cast<uint8_t>(key >> 8);
    cr[static_cast<std::size_t>(key)] = static_cast<uint8_t>(key);
  }
  struct Row {
    // The start is a key, so the third row begins at Cb 77, Cr 170. A count of 37 is no multiple
    // of 16, 15 is below it, and a count of 0 must leave the outputs untouched.
    int start, count;
  } rows[] = {{0, 65536}, {3, 37}, {77 * 256 + 170, 20}, {5, 15}, {0, 1}, {0, 0}};
  for (const Row& row : rows) {
    std::vector<int16_t> expected[3], got[3];
    for (int c = 0; c < 3; ++c) {
      // Both sides start from the same filler and are compared with their 16 spare entries, so a
      // store past the count by one function alone is caught.
      expected[c].assign(static_cast<std::size_t>(row.count) + 16, 0x7777);
      got[c] = expected[c];
    }
    std::vector<int> expected_irregular(static_cast<std::size_t>(row.count) + 1, -7);
    std::vector<int> got_irregular = expected_irregular;
    const uint8_t* row_cb = &cb[static_cast<std::size_t>(row.start)];
    const uint8_t* row_cr = &cr[static_cast<std::size_t>(row.start)];
    int expected_count =
        PrepareOffsetsScalar(row_cb, row_cr, row.count, expected[0].data(), expected[1].data(),
                             expected[2].data(), expected_irregular.data());
    int got_count = PrepareOffsetsAvx2(row_cb, row_cr, row.count, got[0].data(), got[1].data(),
                                       got[2].data(), got_irregular.data());
    EXPECT_EQ(got_count, expected_count) << "start " << row.start;
    for (int c = 0; c < 3; ++c)
      EXPECT_TRUE(got[c] == expected[c]) << "channel " << c << " start " << row.start;
    EXPECT_EQ(got_irregular, expected_irregular) << "start " << row.start;
    if (row.count == 65536) {
      // Without this, two empty lists would agree and the irregular pairs would go untested. Only
      // the full row is sure to contain them.
      EXPECT_GT(expected_count, 0);
    }
  }
}
