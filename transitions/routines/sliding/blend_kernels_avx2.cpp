// The cross-fade blend with 32-byte vectors: the same even/odd lane construction as the SSE2
// kernel. Built with AVX2 enabled; reached only through the AVX2 table.
#include <immintrin.h>

#include "transitions/routines/sliding/blend_kernels.h"

namespace sliding {

void BlendBytesAvx2(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                    uint16_t a) {
  const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
  const __m256i weight = _mm256_set1_epi16(static_cast<int16_t>(a));
  size_t k = 0;
  for (; k + 32 <= count; k += 32) {
    const __m256i o = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(oldBytes + k));
    const __m256i n = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(newBytes + k));
    const __m256i evenProduct = _mm256_mullo_epi16(
        _mm256_sub_epi16(_mm256_and_si256(n, lowBytes), _mm256_and_si256(o, lowBytes)), weight);
    const __m256i oddProduct = _mm256_mullo_epi16(
        _mm256_sub_epi16(_mm256_srli_epi16(n, 8), _mm256_srli_epi16(o, 8)), weight);
    const __m256i shift = _mm256_or_si256(_mm256_srli_epi16(evenProduct, 8),
                                          _mm256_andnot_si256(lowBytes, oddProduct));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(frame + k), _mm256_add_epi8(o, shift));
  }
  BlendBytesScalar(frame, oldBytes, newBytes, k, count, a);
}

}  // namespace sliding
