/*
 * Does the same luma-plus-offset assembly 8 pixels at a time with SSE2, leaving the last 7 or
 * fewer to AssembleRowScalar. Pixels are built as 4-byte groups and copied out at 3-byte steps, so
 * the end of the row needs its own care.
 */
#include <emmintrin.h>

#include <cstring>

#include "image/colour_kernels.h"

namespace {

__m128i LoadOffsets(const int16_t* row, int x, int h_shift) {
  if (h_shift == 0) return _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + x));
  if (h_shift == 1) {
    __m128i o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (x >> 1)));
    return _mm_unpacklo_epi16(o, o);
  }
  // Eight pixels at this shift use two offsets, so just 4 bytes are read; a wider load could run
  // past the row. The pair a b becomes a a b b, then a a a a b b b b.
  int32_t pair;
  std::memcpy(&pair, row + (x >> 2), 4);
  __m128i o = _mm_cvtsi32_si128(pair);
  o = _mm_unpacklo_epi16(o, o);
  return _mm_unpacklo_epi32(o, o);
}

}  // namespace

void AssembleRowSse2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr) {
  const __m128i zero = _mm_setzero_si128();
  int x = 0;
  for (; x + 8 <= width; x += 8) {
    __m128i y =
        _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(luma + x)), zero);
    __m128i b = _mm_adds_epi16(y, LoadOffsets(blue, x, h_shift));
    __m128i g = _mm_adds_epi16(y, LoadOffsets(green, x, h_shift));
    __m128i r = _mm_adds_epi16(y, LoadOffsets(red, x, h_shift));
    __m128i bg = _mm_unpacklo_epi8(_mm_packus_epi16(b, b), _mm_packus_epi16(g, g));
    __m128i r0 = _mm_unpacklo_epi8(_mm_packus_epi16(r, r), zero);
    // Pixels as blue, green, red, 0; each written 4 bytes wide, the zero overwritten by the next.
    __m128i lo = _mm_unpacklo_epi16(bg, r0);
    __m128i hi = _mm_unpackhi_epi16(bg, r0);
    uint32_t pixels[8];
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), lo);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels + 4), hi);
    uint8_t* out = bgr + 3 * x;
    // A 4-byte copy of the row's final pixel would write one byte beyond the row, so that pixel is
    // copied as 3 bytes.
    int last = (x + 8 == width) ? 7 : 8;
    for (int i = 0; i < last; ++i) std::memcpy(out + 3 * i, &pixels[i], 4);
    if (last == 7) std::memcpy(out + 21, &pixels[7], 3);
  }
  if (x < width) {
    AssembleRowScalar(luma + x, blue + (x >> h_shift), green + (x >> h_shift), red + (x >> h_shift),
                      h_shift, width - x, bgr + 3 * x);
  }
}
