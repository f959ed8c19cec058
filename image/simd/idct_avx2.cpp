#include <immintrin.h>

#include "image/idct.h"
#include "image/simd/aan_step.h"

// Two blocks at once: the low 128-bit lane carries the first block, the high lane the second.
namespace {

struct Avx2Ops {
  using Vec = __m256i;
  static Vec Add(Vec a, Vec b) { return _mm256_adds_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_subs_epi16(a, b); }
  static Vec MulSqrt2(Vec x) { return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 2), _mm256_set1_epi16(23170)); }
  static Vec Mul2_613126(Vec x) { return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 3), _mm256_set1_epi16(21407)); }
  static Vec Mul1_082392(Vec x) { return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 2), _mm256_set1_epi16(17734)); }
  static Vec Mul0_765367(Vec x) { return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 1), _mm256_set1_epi16(25080)); }
};

inline __attribute__((always_inline)) void Transpose(__m256i r[8]) {
  __m256i a0 = _mm256_unpacklo_epi16(r[0], r[1]);
  __m256i a1 = _mm256_unpackhi_epi16(r[0], r[1]);
  __m256i a2 = _mm256_unpacklo_epi16(r[2], r[3]);
  __m256i a3 = _mm256_unpackhi_epi16(r[2], r[3]);
  __m256i a4 = _mm256_unpacklo_epi16(r[4], r[5]);
  __m256i a5 = _mm256_unpackhi_epi16(r[4], r[5]);
  __m256i a6 = _mm256_unpacklo_epi16(r[6], r[7]);
  __m256i a7 = _mm256_unpackhi_epi16(r[6], r[7]);
  __m256i b0 = _mm256_unpacklo_epi32(a0, a2);
  __m256i b1 = _mm256_unpackhi_epi32(a0, a2);
  __m256i b2 = _mm256_unpacklo_epi32(a1, a3);
  __m256i b3 = _mm256_unpackhi_epi32(a1, a3);
  __m256i b4 = _mm256_unpacklo_epi32(a4, a6);
  __m256i b5 = _mm256_unpackhi_epi32(a4, a6);
  __m256i b6 = _mm256_unpacklo_epi32(a5, a7);
  __m256i b7 = _mm256_unpackhi_epi32(a5, a7);
  r[0] = _mm256_unpacklo_epi64(b0, b4);
  r[1] = _mm256_unpackhi_epi64(b0, b4);
  r[2] = _mm256_unpacklo_epi64(b1, b5);
  r[3] = _mm256_unpackhi_epi64(b1, b5);
  r[4] = _mm256_unpacklo_epi64(b2, b6);
  r[5] = _mm256_unpackhi_epi64(b2, b6);
  r[6] = _mm256_unpacklo_epi64(b3, b7);
  r[7] = _mm256_unpackhi_epi64(b3, b7);
}

}  // namespace

void IdctStorePairAvx2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  const IdctPrescale& prescale = GetIdctPrescale();
  __m256i r[8];
  for (int k = 0; k < 8; ++k) {
    __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 8 * k));
    __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 8 * k));
    __m256i row = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
    __m256i factor = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(prescale.factor + 8 * k)));
    if (k == 5) {
      row = _mm256_mullo_epi16(row, _mm256_setr_epi16(8, 8, 8, 8, 4, 4, 4, 4, 8, 8, 8, 8, 4, 4, 4, 4));
    } else {
      row = _mm256_slli_epi16(row, k < 5 ? 3 : (k == 6 ? 2 : 1));
    }
    r[k] = _mm256_mulhi_epi16(row, factor);
  }
  AanStep<Avx2Ops>(r);
  Transpose(r);
  AanStep<Avx2Ops>(r);
  const __m256i eight = _mm256_set1_epi16(8);
  for (int k = 0; k < 8; ++k) r[k] = _mm256_srai_epi16(_mm256_adds_epi16(r[k], eight), 4);
  Transpose(r);
  for (int k = 0; k < 8; k += 2) {
    __m256i bytes = _mm256_packus_epi16(r[k], r[k + 1]);  // per lane: row k, then row k + 1
    __m128i lo = _mm256_castsi256_si128(bytes);
    __m128i hi = _mm256_extracti128_si256(bytes, 1);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out_first + k * stride_first), lo);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out_first + (k + 1) * stride_first), _mm_srli_si128(lo, 8));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out_second + k * stride_second), hi);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out_second + (k + 1) * stride_second), _mm_srli_si128(hi, 8));
  }
}
