#include "transitions/routines/pixels/burn_kernels.h"

#if defined(__x86_64__) || defined(__i386__)

#include <immintrin.h>

namespace {

// Which of 16 pixels each byte of the 48 belongs to, 16 bytes at a time. Plain bytes: a vector
// constant here would be built with AVX2 at start-up, before anyone asked the processor.
alignas(16) constexpr uint8_t kPixelOfByte[3][16] = {
    {0, 0, 0, 1, 1, 1, 2, 2, 2, 3, 3, 3, 4, 4, 4, 5},
    {5, 5, 6, 6, 6, 7, 7, 7, 8, 8, 8, 9, 9, 9, 10, 10},
    {10, 11, 11, 11, 12, 12, 12, 13, 13, 13, 14, 14, 14, 15, 15, 15},
};

// Sixteen 16-bit masks as sixteen byte masks, in order.
__m128i NarrowMask(__m256i mask) {
  const __m256i packed = _mm256_packs_epi16(mask, mask);
  return _mm256_castsi256_si128(_mm256_permute4x64_epi64(packed, 0x08));
}

// A colour repeated over 16 bytes that start at channel phase.
__m128i ColourRun(const uint8_t colour[3], int phase) {
  alignas(16) uint8_t run[16];
  for (int j = 0; j < 16; ++j) run[j] = colour[(j + phase) % 3];
  return _mm_load_si128(reinterpret_cast<const __m128i*>(run));
}

}  // namespace

// Sixteen pixels at a time: a mask per pixel for each choice, spread to its three bytes.
void BurnPixelsAvx2(uint8_t* frame, const uint8_t* old, const uint8_t* in, const int16_t* heights,
                    size_t pixels, const BurnLevels& levels) {
  const uint8_t orangeColour[3] = {0, 112, 255};
  const uint8_t yellowColour[3] = {levels.yellowBlue, 255, 255};
  __m128i orange[3], yellow[3], pixelOfByte[3];
  for (int c = 0; c < 3; ++c) {
    pixelOfByte[c] = _mm_load_si128(reinterpret_cast<const __m128i*>(kPixelOfByte[c]));
    // 16 bytes are 5 pixels and one byte: each run starts one channel later.
    orange[c] = ColourRun(orangeColour, c);
    yellow[c] = ColourRun(yellowColour, c);
  }
  // v >= a as v > a - 1; a is at least 0.
  const __m256i belowThreshold = _mm256_set1_epi16(static_cast<int16_t>(levels.threshold - 1));
  const __m256i freshBelow = _mm256_set1_epi16(levels.freshBelow);
  const __m256i beforeYellow = _mm256_set1_epi16(static_cast<int16_t>(levels.yellowFrom - 1));
  const __m256i yellowTo = _mm256_set1_epi16(levels.yellowTo);
  size_t p = 0;
  for (; p + 16 <= pixels; p += 16) {
    const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(heights + p));
    const __m128i keeps = NarrowMask(_mm256_cmpgt_epi16(v, belowThreshold));
    const __m128i takes = NarrowMask(_mm256_cmpgt_epi16(freshBelow, v));
    const __m128i yellows = NarrowMask(
        _mm256_and_si256(_mm256_cmpgt_epi16(v, beforeYellow), _mm256_cmpgt_epi16(yellowTo, v)));
    const size_t byte = 3 * p;
    for (int c = 0; c < 3; ++c) {
      const __m128i o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(old + byte + 16 * c));
      const __m128i n = _mm_loadu_si128(reinterpret_cast<const __m128i*>(in + byte + 16 * c));
      const __m128i glow =
          _mm_blendv_epi8(orange[c], yellow[c], _mm_shuffle_epi8(yellows, pixelOfByte[c]));
      const __m128i below = _mm_blendv_epi8(glow, n, _mm_shuffle_epi8(takes, pixelOfByte[c]));
      const __m128i out = _mm_blendv_epi8(below, o, _mm_shuffle_epi8(keeps, pixelOfByte[c]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(frame + byte + 16 * c), out);
    }
  }
  BurnPixelsScalar(frame, old, in, heights, p, pixels, levels);
}

#endif
