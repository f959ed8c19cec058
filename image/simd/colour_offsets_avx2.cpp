#include <immintrin.h>

#include "image/colour_convert.h"

// The table offsets are floors of exact quotients: blue (1772 dCb + 500) / 1000, red
// (1402 dCr + 500) / 1000, green (50000 - 34414 dCb - 71414 dCr) / 100000, d = value - 128. Every
// numerator is an integer below 2^24, so single precision holds it and every remainder exactly,
// and the double formulas agree with these floors wherever the quotient is not whole. Whole
// quotients are where they may round either way; those columns take the tables.
namespace {

struct Quotients {
  __m256i blue, green, red;
  int whole_lanes;  // bit i: lane i had a whole quotient
};

// floor(numerator / 1000) by the reciprocal: these quotients lie at least 0.004 from an integer
// unless whole, far beyond the product's error. A whole quotient may come out one too small, so
// it is recognised by a remainder of 0 or 1000.
inline __attribute__((always_inline)) __m256 FloorThousandths(__m256 numerator, __m256* whole) {
  const __m256 thousand = _mm256_set1_ps(1000.0f);
  __m256 q = _mm256_floor_ps(_mm256_mul_ps(numerator, _mm256_set1_ps(1.0f / 1000.0f)));
  __m256 rem = _mm256_sub_ps(numerator, _mm256_mul_ps(q, thousand));
  *whole = _mm256_or_ps(*whole, _mm256_or_ps(_mm256_cmp_ps(rem, _mm256_setzero_ps(), _CMP_EQ_OQ),
                                             _mm256_cmp_ps(rem, thousand, _CMP_EQ_OQ)));
  return q;
}

inline __attribute__((always_inline)) Quotients Offsets8(__m128i cb_bytes, __m128i cr_bytes) {
  const __m256i bias = _mm256_set1_epi32(128);
  __m256 cb = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_cvtepu8_epi32(cb_bytes), bias));
  __m256 cr = _mm256_cvtepi32_ps(_mm256_sub_epi32(_mm256_cvtepu8_epi32(cr_bytes), bias));
  const __m256 half_unit = _mm256_set1_ps(500.0f);
  __m256 blue_num = _mm256_add_ps(_mm256_mul_ps(cb, _mm256_set1_ps(1772.0f)), half_unit);
  __m256 red_num = _mm256_add_ps(_mm256_mul_ps(cr, _mm256_set1_ps(1402.0f)), half_unit);
  __m256 green_num = _mm256_sub_ps(_mm256_set1_ps(50000.0f), _mm256_add_ps(_mm256_mul_ps(cb, _mm256_set1_ps(34414.0f)),
                                                                          _mm256_mul_ps(cr, _mm256_set1_ps(71414.0f))));
  __m256 whole = _mm256_setzero_ps();
  __m256 blue = FloorThousandths(blue_num, &whole);
  __m256 red = FloorThousandths(red_num, &whole);
  // Green quotients may lie only 1e-5 from an integer: a correctly rounded division keeps them on
  // their side.
  const __m256 hundred_thousand = _mm256_set1_ps(100000.0f);
  __m256 green = _mm256_floor_ps(_mm256_div_ps(green_num, hundred_thousand));
  whole = _mm256_or_ps(whole, _mm256_cmp_ps(_mm256_mul_ps(green, hundred_thousand), green_num, _CMP_EQ_OQ));
  return Quotients{_mm256_cvttps_epi32(blue), _mm256_cvttps_epi32(green), _mm256_cvttps_epi32(red),
                   _mm256_movemask_ps(whole)};
}

inline __attribute__((always_inline)) void Store16(int16_t* out, __m256i first, __m256i second) {
  __m256i packed = _mm256_permute4x64_epi64(_mm256_packs_epi32(first, second), 0xD8);
  _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), packed);
}

}  // namespace

void PrepareOffsetsAvx2(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue, int16_t* green,
                        int16_t* red, std::vector<int>* irregular) {
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m128i cb16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i));
    __m128i cr16 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i));
    Quotients low = Offsets8(cb16, cr16);
    Quotients high = Offsets8(_mm_srli_si128(cb16, 8), _mm_srli_si128(cr16, 8));
    Store16(blue + i, low.blue, high.blue);
    Store16(green + i, low.green, high.green);
    Store16(red + i, low.red, high.red);
    int whole = low.whole_lanes | (high.whole_lanes << 8);
    while (whole) {
      // Lanes in increasing order keep the irregular columns sorted.
      int lane = __builtin_ctz(static_cast<unsigned>(whole));
      whole &= whole - 1;
      std::size_t before = irregular->size();
      PrepareOffsetsScalar(cb + i + lane, cr + i + lane, 1, blue + i + lane, green + i + lane, red + i + lane,
                           irregular);
      if (irregular->size() > before) irregular->back() = i + lane;
    }
  }
  if (i < count) {
    std::size_t first = irregular->size();
    PrepareOffsetsScalar(cb + i, cr + i, count - i, blue + i, green + i, red + i, irregular);
    for (std::size_t k = first; k < irregular->size(); ++k) (*irregular)[k] += i;
  }
}
