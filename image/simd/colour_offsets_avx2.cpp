/*
 * Turns chroma samples into blue, green and red offset rows, 16 columns at a time, and lists the
 * columns that the scalar routine reports as irregular. Columns where the vector arithmetic may
 * differ from the tables are stored first and then redone one by one through PrepareOffsetsScalar,
 * which also takes the tail.
 */
#include <immintrin.h>

#include "image/colour_kernels.h"
#include "image/simd/colour_avx2.h"

// The exact-quotient offsets; see colour_avx2.h.
using namespace colour_avx2;

int PrepareOffsetsAvx2(const uint8_t* cb, const uint8_t* cr, int count, int16_t* blue,
                       int16_t* green, int16_t* red, int* irregular) {
  int found = 0;
  int i = 0;
  for (; i + 16 <= count; i += 16) {
    __m256i cb16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cb + i)));
    __m256i cr16 = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(cr + i)));
    Offsets o = ComputeOffsets(cb16, cr16);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(blue + i), o.blue);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(green + i), o.green);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(red + i), o.red);

    // With Cb in the high byte and Cr in the low one, a single 16-bit compare tests a pair. The
    // cast of 178 * 256 + 78 turns negative but keeps the same bits.
    __m256i key = _mm256_or_si256(_mm256_slli_epi16(cb16, 8), cr16);
    __m256i whole = _mm256_or_si256(_mm256_cmpeq_epi16(cb16, _mm256_set1_epi16(3)),
                                    _mm256_cmpeq_epi16(cb16, _mm256_set1_epi16(253)));
    whole = _mm256_or_si256(
        whole, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(static_cast<int16_t>(78 * 256 + 178))));
    whole = _mm256_or_si256(
        whole, _mm256_cmpeq_epi16(key, _mm256_set1_epi16(static_cast<int16_t>(178 * 256 + 78))));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(whole));
    while (mask) {
      // Two mask bits per column; columns in increasing order keep the irregular list sorted.
      int lane = __builtin_ctz(mask) >> 1;
      mask &= ~(3u << (2 * lane));
      if (PrepareOffsetsScalar(cb + i + lane, cr + i + lane, 1, blue + i + lane, green + i + lane,
                               red + i + lane, irregular + found)) {
        // The scalar call sees a single column, so its index is replaced by the position in the
        // full row.
        irregular[found++] = i + lane;
      }
    }
  }
  if (i < count) {
    int tail = PrepareOffsetsScalar(cb + i, cr + i, count - i, blue + i, green + i, red + i,
                                    irregular + found);
    // The tail's indices count from column i and are moved to row positions.
    for (int k = found; k < found + tail; ++k) irregular[k] += i;
    found += tail;
  }
  return found;
}
