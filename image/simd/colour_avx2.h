#pragma once
// Pieces shared by the AVX2 colour kernels; included by *_avx2.cpp files only.

#include <immintrin.h>

#include <cstdint>

#define BRONTAVEL_AVX2_INLINE inline __attribute__((always_inline))

// The table offsets are floors of exact quotients, with d = value - 128:
//   blue  floor((1772 dCb + 500) / 1000) = dCb + floor(0.772 dCb + 0.5)
//   red   floor((1402 dCr + 500) / 1000) = dCr + floor(0.402 dCr + 0.5)
//   green floor(X / 100000), X = 50000 - 34414 dCb - 71414 dCr
// Blue and red come from a rounding 16-bit multiply by 0.772 and 0.402 in 1/32768ths, which
// lands on the same integers for every d (the nearest quotient boundary is 0.002 away). Green is
// floor(floor(X / 32) / 3125), and floor((Y + 0.5) / 3125) with a single-precision product is
// exact: Y + 0.5 is never a multiple of 3125 and lies at least 1.6e-4 from one, while the
// product errs by less than 2e-5. The double formulas agree with these floors except where a
// quotient is whole: Cb 3 and 253 for blue (none for red), and the pairs (78, 178) and
// (178, 78) for green. Those columns take the tables. The kernel test checks every pair.
namespace colour_avx2 {

constexpr int16_t kBlueFraction = 25297;  // 0.772 in 1/32768ths
constexpr int16_t kRedFraction = 13173;   // 0.402
constexpr int16_t kGreenTermLow = 17207;  // 34414 / 2, taken with 2 dCb
constexpr int16_t kGreenTermHigh = 5878;  // 71414 - 65536, taken with dCr

BRONTAVEL_AVX2_INLINE __m256i GreenQuotients(__m256i pairs, __m256i cr_high) {
  const __m256i terms = _mm256_set1_epi32((kGreenTermHigh << 16) | kGreenTermLow);
  __m256i n = _mm256_add_epi32(_mm256_madd_epi16(pairs, terms), cr_high);
  __m256i y = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_set1_epi32(50000), n), 5);
  __m256 q = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(y), _mm256_set1_ps(0.5f)),
                           _mm256_set1_ps(1.0f / 3125.0f));
  return _mm256_cvttps_epi32(_mm256_floor_ps(q));
}

// The three offsets of 16 chroma samples (16-bit each), in sample order. Wrong in the columns
// that Whole() marks.
struct Offsets {
  __m256i blue, green, red;
};
BRONTAVEL_AVX2_INLINE Offsets ComputeOffsets(__m256i cb16, __m256i cr16) {
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i zero = _mm256_setzero_si256();
  __m256i db = _mm256_sub_epi16(cb16, bias);
  __m256i dr = _mm256_sub_epi16(cr16, bias);
  Offsets o;
  o.blue = _mm256_add_epi16(db, _mm256_mulhrs_epi16(db, _mm256_set1_epi16(kBlueFraction)));
  o.red = _mm256_add_epi16(dr, _mm256_mulhrs_epi16(dr, _mm256_set1_epi16(kRedFraction)));
  // Samples 0-3 and 8-11 in the low unpack, 4-7 and 12-15 in the high one; the pack restores
  // the order.
  __m256i db2 = _mm256_add_epi16(db, db);
  __m256i g_low = GreenQuotients(_mm256_unpacklo_epi16(db2, dr), _mm256_unpacklo_epi16(zero, dr));
  __m256i g_high = GreenQuotients(_mm256_unpackhi_epi16(db2, dr), _mm256_unpackhi_epi16(zero, dr));
  o.green = _mm256_packs_epi32(g_low, g_high);
  return o;
}

// Byte j of the 48 output bytes of 16 pixels is channel j % 3 of pixel j / 3: the shuffle masks
// that place each channel, per 16-byte output chunk.
struct InterleaveMasks {
  __m128i m[3][3];  // [output chunk][channel]
};
const InterleaveMasks& GetInterleaveMasks();

// The same masks in both lanes, so that each byte shuffle does the work of two.
struct WideMasks {
  __m256i m[3][3];
};
BRONTAVEL_AVX2_INLINE WideMasks Widen(const InterleaveMasks& masks) {
  WideMasks wide;
  for (int chunk = 0; chunk < 3; ++chunk) {
    for (int channel = 0; channel < 3; ++channel)
      wide.m[chunk][channel] = _mm256_broadcastsi128_si256(masks.m[chunk][channel]);
  }
  return wide;
}

// Writes 32 pixels (96 bytes) from blue, green and red bytes in pixel order.
BRONTAVEL_AVX2_INLINE void StoreInterleaved32(__m256i b, __m256i g, __m256i r,
                                              const WideMasks& wide, uint8_t* out) {
  // The lanes hold pixels 0-15 and 16-31.
  b = _mm256_permute4x64_epi64(b, 0xD8);
  g = _mm256_permute4x64_epi64(g, 0xD8);
  r = _mm256_permute4x64_epi64(r, 0xD8);
  __m256i v[3];
  for (int chunk = 0; chunk < 3; ++chunk) {
    v[chunk] = _mm256_or_si256(_mm256_or_si256(_mm256_shuffle_epi8(b, wide.m[chunk][0]),
                                               _mm256_shuffle_epi8(g, wide.m[chunk][1])),
                               _mm256_shuffle_epi8(r, wide.m[chunk][2]));
  }
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_permute2x128_si256(v[0], v[1], 0x20));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 32),
                      _mm256_permute2x128_si256(v[2], v[0], 0x30));
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + 64),
                      _mm256_permute2x128_si256(v[1], v[2], 0x31));
}

}  // namespace colour_avx2
