#include "transitions/routines/sliding/blend_kernels.h"

#include <cstring>

#include "platform/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace sliding {

// Fixed-size chunks through a local result, which the compiler vectorises without an overlap
// check between the frame and the pictures.
void BlendBytesScalar(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes,
                      size_t first, size_t count, uint16_t a) {
  constexpr size_t kChunk = 256;
  size_t k = first;
  for (; k + kChunk <= count; k += kChunk) {
    uint8_t out[kChunk];
    for (size_t j = 0; j < kChunk; ++j) {
      const uint16_t difference = static_cast<uint16_t>(newBytes[k + j] - oldBytes[k + j]);
      const uint16_t product = static_cast<uint16_t>(difference * a);
      out[j] = static_cast<uint8_t>(oldBytes[k + j] + (product >> 8));
    }
    std::memcpy(frame + k, out, kChunk);
  }
  for (; k < count; ++k) {
    const int32_t difference =
        static_cast<int32_t>(newBytes[k]) - static_cast<int32_t>(oldBytes[k]);
    frame[k] = static_cast<uint8_t>(oldBytes[k] + ((difference * a) >> 8));
  }
}

// Even and odd bytes in separate 16-bit lanes, so that no unpacking is needed: the odd product's
// high byte is already in place, the even one's is shifted down, and a byte-wise add finishes.
void BlendBytesSse2(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                    uint16_t a) {
  size_t k = 0;
#if defined(__SSE2__)
  const __m128i lowBytes = _mm_set1_epi16(0x00FF);
  const __m128i weight = _mm_set1_epi16(static_cast<int16_t>(a));
  for (; k + 16 <= count; k += 16) {
    const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(oldBytes + k));
    const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(newBytes + k));
    const __m128i evenProduct = _mm_mullo_epi16(
        _mm_sub_epi16(_mm_and_si128(n, lowBytes), _mm_and_si128(o, lowBytes)), weight);
    const __m128i oddProduct =
        _mm_mullo_epi16(_mm_sub_epi16(_mm_srli_epi16(n, 8), _mm_srli_epi16(o, 8)), weight);
    const __m128i shift =
        _mm_or_si128(_mm_srli_epi16(evenProduct, 8), _mm_andnot_si128(lowBytes, oddProduct));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + k), _mm_add_epi8(o, shift));
  }
#endif
  BlendBytesScalar(frame, oldBytes, newBytes, k, count, a);
}

namespace {

void BlendAllBytesScalar(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes,
                         size_t count, uint16_t a) {
  BlendBytesScalar(frame, oldBytes, newBytes, 0, count, a);
}

const BlendKernels kScalarKernels{BlendAllBytesScalar};
const BlendKernels kSse2Kernels{BlendBytesSse2};
const BlendKernels kAvx2Kernels{BlendBytesAvx2};

}  // namespace

const BlendKernels& GetBlendKernels() {
  return platform::ForSimdLevel(kScalarKernels, kSse2Kernels, kAvx2Kernels);
}

}  // namespace sliding
