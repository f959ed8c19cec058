#include <immintrin.h>

#include "image/colour_kernels.h"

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
namespace {

constexpr int16_t kBlueFraction = 25297;  // 0.772 in 1/32768ths
constexpr int16_t kRedFraction = 13173;   // 0.402
constexpr int16_t kGreenTermLow = 17207;  // 34414 / 2, taken with 2 dCb
constexpr int16_t kGreenTermHigh = 5878;  // 71414 - 65536, taken with dCr

inline __attribute__((always_inline)) __m256i GreenQuotients(__m256i pairs, __m256i cr_high) {
  const __m256i terms = _mm256_set1_epi32((kGreenTermHigh << 16) | kGreenTermLow);
  __m256i n = _mm256_add_epi32(_mm256_madd_epi16(pairs, terms), cr_high);
  __m256i y = _mm256_srai_epi32(_mm256_sub_epi32(_mm256_set1_epi32(50000), n), 5);
  __m256 q = _mm256_mul_ps(_mm256_add_ps(_mm256_cvtepi32_ps(y), _mm256_set1_ps(0.5f)), _mm256_set1_ps(1.0f / 3125.0f));
  return _mm256_cvttps_epi32(_mm256_floor_ps(q));
}

}  // namespace

int PrepareOffsetsAvx2(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                       int16_t* green, int16_t* red, int* irregular) {
  int found = 0;
  const __m256i bias = _mm256_set1_epi16(128);
  const __m256i zero = _mm256_setzero_si256();
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256i cb16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i)));
    __m256i cr16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i)));
    __m256i db = _mm256_sub_epi16(cb16, bias);
    __m256i dr = _mm256_sub_epi16(cr16, bias);
    __m256i b = _mm256_add_epi16(db, _mm256_mulhrs_epi16(db, _mm256_set1_epi16(kBlueFraction)));
    __m256i r = _mm256_add_epi16(dr, _mm256_mulhrs_epi16(dr, _mm256_set1_epi16(kRedFraction)));
    // Samples 0-3 and 8-11 in the low unpack, 4-7 and 12-15 in the high one; the pack restores
    // the order.
    __m256i db2 = _mm256_add_epi16(db, db);
    __m256i g_low = GreenQuotients(_mm256_unpacklo_epi16(db2, dr), _mm256_unpacklo_epi16(zero, dr));
    __m256i g_high = GreenQuotients(_mm256_unpackhi_epi16(db2, dr), _mm256_unpackhi_epi16(zero, dr));
    __m256i g = _mm256_packs_epi32(g_low, g_high);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + i), b);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + i), g);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + i), r);

    __m256i key = _mm256_or_si256(_mm256_slli_epi16(cb16, 8), cr16);
    __m256i whole = _mm256_or_si256(_mm256_cmpeq_epi16(cb16, _mm256_set1_epi16(3)),
                                    _mm256_cmpeq_epi16(cb16, _mm256_set1_epi16(253)));
    whole = _mm256_or_si256(whole, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(static_cast<int16_t>(78 * 256 + 178))));
    whole = _mm256_or_si256(whole, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(static_cast<int16_t>(178 * 256 + 78))));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(whole));
    while (mask) {
      // Two mask bits per column; columns in increasing order keep the irregular list sorted.
      int lane = __builtin_ctz(mask) >> 1;
      mask &= ~(3u << (2 * lane));
      if (PrepareOffsetsScalar(cb + i + lane, cr + i + lane, 1, blue + i + lane, green + i + lane,
                               red + i + lane, irregular + found)) {
        irregular[found++] = i + lane;
      }
    }
  }
  if (i < count) {
    int tail = PrepareOffsetsScalar(cb + i, cr + i, count - i, blue + i, green + i, red + i,
                                    irregular + found);
    for (int k = found; k < found + tail; ++k) irregular[k] += i;
    found += tail;
  }
  return found;
}
