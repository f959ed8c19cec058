#include <emmintrin.h>

#include "image/idct.h"
#include "image/simd/aan_step.h"

namespace {

struct Sse2Ops {
  using Vec = __m128i;
  static Vec Add(Vec a, Vec b) { return _mm_adds_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_subs_epi16(a, b); }
  static Vec MulSqrt2(Vec x) { return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), _mm_set1_epi16(23170)); }
  static Vec Mul2_613126(Vec x) { return _mm_mulhi_epi16(_mm_slli_epi16(x, 3), _mm_set1_epi16(21407)); }
  static Vec Mul1_082392(Vec x) { return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), _mm_set1_epi16(17734)); }
  static Vec Mul0_765367(Vec x) { return _mm_mulhi_epi16(_mm_slli_epi16(x, 1), _mm_set1_epi16(25080)); }
};

inline __attribute__((always_inline)) void Transpose(__m128i r[8]) {
  __m128i a0 = _mm_unpacklo_epi16(r[0], r[1]);
  __m128i a1 = _mm_unpackhi_epi16(r[0], r[1]);
  __m128i a2 = _mm_unpacklo_epi16(r[2], r[3]);
  __m128i a3 = _mm_unpackhi_epi16(r[2], r[3]);
  __m128i a4 = _mm_unpacklo_epi16(r[4], r[5]);
  __m128i a5 = _mm_unpackhi_epi16(r[4], r[5]);
  __m128i a6 = _mm_unpacklo_epi16(r[6], r[7]);
  __m128i a7 = _mm_unpackhi_epi16(r[6], r[7]);
  __m128i b0 = _mm_unpacklo_epi32(a0, a2);
  __m128i b1 = _mm_unpackhi_epi32(a0, a2);
  __m128i b2 = _mm_unpacklo_epi32(a1, a3);
  __m128i b3 = _mm_unpackhi_epi32(a1, a3);
  __m128i b4 = _mm_unpacklo_epi32(a4, a6);
  __m128i b5 = _mm_unpackhi_epi32(a4, a6);
  __m128i b6 = _mm_unpacklo_epi32(a5, a7);
  __m128i b7 = _mm_unpackhi_epi32(a5, a7);
  r[0] = _mm_unpacklo_epi64(b0, b4);
  r[1] = _mm_unpackhi_epi64(b0, b4);
  r[2] = _mm_unpacklo_epi64(b1, b5);
  r[3] = _mm_unpackhi_epi64(b1, b5);
  r[4] = _mm_unpacklo_epi64(b2, b6);
  r[5] = _mm_unpackhi_epi64(b2, b6);
  r[6] = _mm_unpacklo_epi64(b3, b7);
  r[7] = _mm_unpackhi_epi64(b3, b7);
}

}  // namespace

void IdctStoreSse2(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride) {
  const IdctPrescale& prescale = GetIdctPrescale();
  __m128i r[8];
  for (int k = 0; k < 8; ++k) {
    __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * k));
    __m128i factor = _mm_loadu_si128(reinterpret_cast<const __m128i*>(prescale.factor + 8 * k));
    if (k == 5) {
      // Columns 0-3 shift by 3, columns 4-7 by 2: a multiply by the power of two wraps alike.
      row = _mm_mullo_epi16(row, _mm_setr_epi16(8, 8, 8, 8, 4, 4, 4, 4));
    } else {
      row = _mm_slli_epi16(row, k < 5 ? 3 : (k == 6 ? 2 : 1));
    }
    r[k] = _mm_mulhi_epi16(row, factor);
  }
  AanStep<Sse2Ops>(r);
  Transpose(r);
  AanStep<Sse2Ops>(r);
  const __m128i eight = _mm_set1_epi16(8);
  for (int k = 0; k < 8; ++k) r[k] = _mm_srai_epi16(_mm_adds_epi16(r[k], eight), 4);
  Transpose(r);
  for (int k = 0; k < 8; k += 2) {
    __m128i bytes = _mm_packus_epi16(r[k], r[k + 1]);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + k * stride), bytes);
    _mm_storel_epi64(reinterpret_cast<__m128i*>(out + (k + 1) * stride), _mm_srli_si128(bytes, 8));
  }
}

void IdctStorePairSse2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  IdctStoreSse2(first, out_first, stride_first);
  IdctStoreSse2(second, out_second, stride_second);
}
