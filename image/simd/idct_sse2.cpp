/*
 * Runs the inverse DCT on one 8x8 block with SSE2 and stores it as clamped bytes; the pair version
 * simply does two blocks in turn. IdctStoreSse2 pre-scales the rows, applies AanStep to the
 * columns and, after a transpose, to the rows, then rounds, transposes back and packs. The
 * coefficients are all loaded before any output is written.
 */
#include <emmintrin.h>

#include "image/idct.h"
#include "image/simd/aan_step.h"

namespace {

// Lane operations for AanStep, on eight 16-bit values. The high multiply rounds down, so 100 times
// the square root of 2 gives 141 but -100 gives -142.
struct Sse2Ops {
  using Vec = __m128i;
  static Vec Add(Vec a, Vec b) { return _mm_adds_epi16(a, b); }
  static Vec Sub(Vec a, Vec b) { return _mm_subs_epi16(a, b); }
  static Vec MulSqrt2(Vec x) {
    return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), _mm_set1_epi16(23170));
  }
  static Vec Mul2_613126(Vec x) {
    return _mm_mulhi_epi16(_mm_slli_epi16(x, 3), _mm_set1_epi16(21407));
  }
  // For x = 1000, 4000 * 17734 >> 16 gives 1082. Beyond -8192..8191 the shifted value wraps.
  static Vec Mul1_082392(Vec x) {
    return _mm_mulhi_epi16(_mm_slli_epi16(x, 2), _mm_set1_epi16(17734));
  }
  // A shift of 1 is enough for this smaller constant, so inputs may span -16384..16383. For x =
  // 1000 the result is 765.
  static Vec Mul0_765367(Vec x) {
    return _mm_mulhi_epi16(_mm_slli_epi16(x, 1), _mm_set1_epi16(25080));
  }
};

// Swaps rows and columns in three rounds of unpacks, on 16, 32 and 64 bits: b0 holds columns 0 and
// 1 of rows 0-3, and joining it with b4 completes both columns. The value at row 2, column 5 moves
// to row 5, column 2.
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

namespace {

// Filled in during static initialisation; PrescaledRow must not run earlier.
const IdctPrescale& g_prescale = GetIdctPrescale();

// Row k pre-scaled; written out per row so that the eight rows stay in registers.
template <int k>
inline __attribute__((always_inline)) __m128i PrescaledRow(const int16_t* coefficients) {
  __m128i row = _mm_loadu_si128(reinterpret_cast<const __m128i*>(coefficients + 8 * k));
  __m128i factor = _mm_loadu_si128(reinterpret_cast<const __m128i*>(g_prescale.factor + 8 * k));
  if constexpr (k == 5) {
    // Columns 0-3 shift by 3, columns 4-7 by 2: a multiply by the power of two wraps alike.
    row = _mm_mullo_epi16(row, _mm_setr_epi16(8, 8, 8, 8, 4, 4, 4, 4));
  } else {
    // The shift makes up for part of the 16 bits that the high multiply drops, and it must agree
    // with the scale of that row's factors. A row value of 4096 or more would wrap when shifted by
    // 3.
    row = _mm_slli_epi16(row, k < 5 ? 3 : (k == 6 ? 2 : 1));
  }
  return _mm_mulhi_epi16(row, factor);
}

// Adds half of 16 before the shift so that the result is rounded: 40 gives 3, 39 gives 2. The
// saturating add keeps values near 32767 from turning negative.
inline __attribute__((always_inline)) __m128i Descale(__m128i v) {
  return _mm_srai_epi16(_mm_adds_epi16(v, _mm_set1_epi16(8)), 4);
}

// Clamps two rows to 0..255 and writes exactly 8 bytes for each, leaving the bytes between rows
// alone.
inline __attribute__((always_inline)) void StoreRowPair(__m128i row, __m128i next, uint8_t* out,
                                                        std::ptrdiff_t stride) {
  __m128i bytes = _mm_packus_epi16(row, next);
  _mm_storel_epi64(reinterpret_cast<__m128i*>(out), bytes);
  _mm_storeh_pd(reinterpret_cast<double*>(out + stride), _mm_castsi128_pd(bytes));
}

}  // namespace

void IdctStoreSse2(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride) {
  __m128i r[8] = {PrescaledRow<0>(coefficients), PrescaledRow<1>(coefficients),
                  PrescaledRow<2>(coefficients), PrescaledRow<3>(coefficients),
                  PrescaledRow<4>(coefficients), PrescaledRow<5>(coefficients),
                  PrescaledRow<6>(coefficients), PrescaledRow<7>(coefficients)};
  AanStep<Sse2Ops>(r);
  Transpose(r);
  AanStep<Sse2Ops>(r);
  // Rounding waits until both passes are done, so the second pass still works with the fraction
  // bits.
  r[0] = Descale(r[0]);
  r[1] = Descale(r[1]);
  r[2] = Descale(r[2]);
  r[3] = Descale(r[3]);
  r[4] = Descale(r[4]);
  r[5] = Descale(r[5]);
  r[6] = Descale(r[6]);
  r[7] = Descale(r[7]);
  Transpose(r);
  StoreRowPair(r[0], r[1], out, stride);
  StoreRowPair(r[2], r[3], out + 2 * stride, stride);
  StoreRowPair(r[4], r[5], out + 4 * stride, stride);
  StoreRowPair(r[6], r[7], out + 6 * stride, stride);
}

void IdctStorePairSse2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  // The first block is stored before the second is read, so out_first must not overlap the second
  // block's coefficients.
  IdctStoreSse2(first, out_first, stride_first);
  IdctStoreSse2(second, out_second, stride_second);
}
