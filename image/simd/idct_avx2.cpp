/*
 * Runs the inverse DCT on two 8x8 coefficient blocks side by side and stores each as clamped bytes
 * at its own address and stride. Coefficients are pre-scaled, passed through AanStep, transposed,
 * passed through AanStep again, rounded, transposed back and packed. The lanes never mix, so the
 * two blocks do not affect each other.
 */
#include <immintrin.h>

#include "image/idct.h"
#include "image/simd/aan_step.h"

// Two blocks at once: the low 128-bit lane carries the first block, the high lane the second.
namespace {

// Lane operations for AanStep. Adds and subtracts saturate, so large sums stick at the 16-bit
// limits instead of changing sign. Each multiply shifts left first because its constant, in
// 1/65536ths, would not fit a signed 16-bit factor; that shift wraps, which bounds the input
// range.
struct Avx2Ops {
  using Vec = __m256i;
  static Vec Add(Vec a, Vec b) { return _mm256_adds_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm256_subs_epi16(a, b); }
  // 23170 * 4 / 65536 is about 1.41418. For x = 100, 400 * 23170 >> 16 gives 141. Inputs must lie
  // in -8192..8191.
  static Vec MulSqrt2(Vec x) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 2), _mm256_set1_epi16(23170));
  }
  // The shift by 3 narrows the input range to -4096..4095. For x = 100, 800 * 21407 >> 16 gives
  // 261.
  static Vec Mul2_613126(Vec x) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 3), _mm256_set1_epi16(21407));
  }
  static Vec Mul1_082392(Vec x) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 2), _mm256_set1_epi16(17734));
  }
  static Vec Mul0_765367(Vec x) {
    return _mm256_mulhi_epi16(_mm256_slli_epi16(x, 1), _mm256_set1_epi16(25080));
  }
};

// Transposes an 8x8 block in each lane. The 16-bit unpacks pair neighbouring rows, the 32-bit ones
// gather four rows, and the 64-bit ones join both halves, so r[0] ends up with column 0 of rows
// 0-7.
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

namespace {

// Bound during static initialisation, so the transform may be called only after that.
const IdctPrescale& g_prescale = GetIdctPrescale();

// Row k of both blocks, pre-scaled. Written out per row so that the eight rows stay in registers.
template <int k>
inline __attribute__((always_inline)) __m256i PrescaledRow(const int16_t* first,
                                                           const int16_t* second) {
  __m128i lo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(first + 8 * k));
  __m128i hi = _mm_loadu_si128(reinterpret_cast<const __m128i*>(second + 8 * k));
  __m256i row = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
  __m256i factor = _mm256_broadcastsi128_si256(
      _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_prescale.factor + 8 * k)));
  if constexpr (k == 5) {
    // Columns 0-3 shift by 3, columns 4-7 by 2: a multiply by the power of two wraps alike.
    row =
        _mm256_mullo_epi16(row, _mm256_setr_epi16(8, 8, 8, 8, 4, 4, 4, 4, 8, 8, 8, 8, 4, 4, 4, 4));
  } else {
    // The high multiply divides by 65536, so a shift of 3 yields row * factor / 8192, a shift of 2
    // divides by 16384 and a shift of 1 by 32768. The factor table has to be scaled to match these
    // shifts.
    row = _mm256_slli_epi16(row, k < 5 ? 3 : (k == 6 ? 2 : 1));
  }
  return _mm256_mulhi_epi16(row, factor);
}

// Drops 4 fraction bits, rounding halves up: 24 becomes 2, 23 becomes 1 and -24 becomes -1.
inline __attribute__((always_inline)) __m256i Descale(__m256i v) {
  return _mm256_srai_epi16(_mm256_adds_epi16(v, _mm256_set1_epi16(8)), 4);
}

inline __attribute__((always_inline)) void StoreRowPair(__m256i row, __m256i next,
                                                        uint8_t* out_first,
                                                        std::ptrdiff_t stride_first,
                                                        uint8_t* out_second,
                                                        std::ptrdiff_t stride_second) {
  __m256i bytes = _mm256_packus_epi16(row, next);  // per lane: row k, then row k + 1
  __m128i lo = _mm256_castsi256_si128(bytes);
  __m128i hi = _mm256_extracti128_si256(bytes, 1);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out_first), lo);
  // Writes the upper 8 bytes unchanged; the double type is only what the instruction asks for.
  _mm_storeh_pd(reinterpret_cast<double*>(out_first + stride_first), _mm_castsi128_pd(lo));
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out_second), hi);
  _mm_storeh_pd(reinterpret_cast<double*>(out_second + stride_second), _mm_castsi128_pd(hi));
}

}  // namespace

void IdctStorePairAvx2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  __m256i r[8] = {PrescaledRow<0>(first, second), PrescaledRow<1>(first, second),
                  PrescaledRow<2>(first, second), PrescaledRow<3>(first, second),
                  PrescaledRow<4>(first, second), PrescaledRow<5>(first, second),
                  PrescaledRow<6>(first, second), PrescaledRow<7>(first, second)};
  // AanStep combines the eight registers element by element, so this pass transforms columns. The
  // transpose then lets the same step transform rows.
  AanStep<Avx2Ops>(r);
  Transpose(r);
  AanStep<Avx2Ops>(r);
  r[0] = Descale(r[0]);
  r[1] = Descale(r[1]);
  r[2] = Descale(r[2]);
  r[3] = Descale(r[3]);
  r[4] = Descale(r[4]);
  r[5] = Descale(r[5]);
  r[6] = Descale(r[6]);
  r[7] = Descale(r[7]);
  // The second pass leaves output columns in the registers; this turns them back into pixel rows
  // for storing.
  Transpose(r);
  StoreRowPair(r[0], r[1], out_first, stride_first, out_second, stride_second);
  StoreRowPair(r[2], r[3], out_first + 2 * stride_first, stride_first,
               out_second + 2 * stride_second, stride_second);
  StoreRowPair(r[4], r[5], out_first + 4 * stride_first, stride_first,
               out_second + 4 * stride_second, stride_second);
  StoreRowPair(r[6], r[7], out_first + 6 * stride_first, stride_first,
               out_second + 6 * stride_second, stride_second);
}
