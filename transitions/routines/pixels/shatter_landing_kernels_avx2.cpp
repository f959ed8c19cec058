/*
 * Computes the landings of a row of pieces eight at a time without branches: every lane gets an
 * offset, and a mask then replaces those of pieces off the stage. The scalar loop finishes the
 * row, so both must wrap, round and clamp alike.
 */
#include "transitions/routines/pixels/shatter_landing_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

// Eight pieces at a time, the rest by the scalar version.
void ShatterLandingsAvx2(uint32_t* landings, const ShatterRow& row) {
  const int32_t w = row.width;
  const int32_t h = row.height;
  const __m256i g = _mm256_set1_epi32(row.g);
  const __m256i width = _mm256_set1_epi32(w);
  const __m256i topRow = _mm256_set1_epi32(h - 1);
  const __m256i firstRow = _mm256_set1_epi32(2 * row.a);
  const __m256i stride = _mm256_set1_epi32(w * 3);
  const __m256i two = _mm256_set1_epi32(2);
  const __m256i minusOne = _mm256_set1_epi32(-1);
  const __m256i lastColumn = _mm256_set1_epi32(w - 1);
  const __m256i rightEdge = _mm256_set1_epi32(w - 2);
  __m256i twiceB = _mm256_setr_epi32(0, 2, 4, 6, 8, 10, 12, 14);
  const __m256i step = _mm256_set1_epi32(16);
  int32_t b = 0;
  for (; b + 8 <= row.pieces; b += 8, twiceB = _mm256_add_epi32(twiceB, step)) {
    const __m256i x = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.x + b));
    const __m256i y = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row.y + b));
    // The multiply keeps the low 32 bits, which gives the same wrapped product as the scalar
    // loop's unsigned one.
    const __m256i r = _mm256_add_epi32(firstRow, _mm256_srai_epi32(_mm256_mullo_epi32(y, g), 20));
    const __m256i u = _mm256_add_epi32(
        twiceB, _mm256_srai_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(x, width), g), 20));
    // 0 <= r < h - 1 and 0 <= u < w - 1.
    const __m256i lands = _mm256_and_si256(
        _mm256_and_si256(_mm256_cmpgt_epi32(r, minusOne), _mm256_cmpgt_epi32(topRow, r)),
        _mm256_and_si256(_mm256_cmpgt_epi32(u, minusOne), _mm256_cmpgt_epi32(lastColumn, u)));
    // Columns are mirrored, since u counts from the right edge: u = 5 gives w - 7. Below 2, u
    // counts as 2, so the column is at most w - 4.
    const __m256i column = _mm256_sub_epi32(rightEdge, _mm256_max_epi32(u, two));
    const __m256i landing =
        _mm256_add_epi32(_mm256_mullo_epi32(_mm256_sub_epi32(topRow, r), stride),
                         _mm256_add_epi32(column, _mm256_add_epi32(column, column)));
    // Lanes that miss the stage are ORed with all ones, which is kOffStage; the others keep their
    // offset.
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(landings + b),
                        _mm256_or_si256(landing, _mm256_andnot_si256(lands, minusOne)));
  }
  ShatterLandingsScalar(landings, row, b);
}

#endif
