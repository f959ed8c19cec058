/*
 * Converts a row with one chroma sample per pixel straight to BGR, 32 pixels at a time, and
 * returns how many irregular pixels it listed. ComputeOffsets supplies the offsets,
 * StoreInterleaved32 writes the pixels, and ConvertRow444Scalar then overwrites the few that need
 * the tables. The same scalar routine converts the remaining pixels.
 */
#include <immintrin.h>

#include "image/colour_kernels.h"
#include "image/simd/colour_avx2.h"

// Full-resolution chroma: the offsets of each pixel are computed and added in registers, with no
// offset rows written and read back.
using namespace colour_avx2;

int ConvertRow444Avx2(const uint8_t* luma, const uint8_t* cb, const uint8_t* cr, int width,
                      uint8_t* bgr, int* irregular) {
  const WideMasks wide = Widen(GetInterleaveMasks());
  int found = 0;
  int x = 0;
  for (; x + 32 <= width; x += 32) {
    __m256i cb8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cb + x));
    __m256i cr8 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(cr + x));
    __m256i y_low =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    __m256i y_high =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x + 16)));
    Offsets low = ComputeOffsets(_mm256_cvtepu8_epi16(_mm256_castsi256_si128(cb8)),
                                 _mm256_cvtepu8_epi16(_mm256_castsi256_si128(cr8)));
    Offsets high = ComputeOffsets(_mm256_cvtepu8_epi16(_mm256_extracti128_si256(cb8, 1)),
                                  _mm256_cvtepu8_epi16(_mm256_extracti128_si256(cr8, 1)));
    // Saturating adds and the unsigned pack clamp each sum to 0..255: luma 250 with offset 20
    // gives 255. The pack works per lane, and StoreInterleaved32 expects exactly that order.
    __m256i b = _mm256_packus_epi16(_mm256_adds_epi16(y_low, low.blue),
                                    _mm256_adds_epi16(y_high, high.blue));
    __m256i g = _mm256_packus_epi16(_mm256_adds_epi16(y_low, low.green),
                                    _mm256_adds_epi16(y_high, high.green));
    __m256i r =
        _mm256_packus_epi16(_mm256_adds_epi16(y_low, low.red), _mm256_adds_epi16(y_high, high.red));
    // This store has to come before the scalar calls below, or it would overwrite their corrected
    // pixels.
    StoreInterleaved32(b, g, r, wide, bgr + 3 * x);

    // The pixels whose quotients may be whole are done again from the tables.
    __m256i whole =
        _mm256_or_si256(_mm256_cmpeq_epi8(cb8, _mm256_set1_epi8(3)),
                        _mm256_cmpeq_epi8(cb8, _mm256_set1_epi8(static_cast<char>(253))));
    // Green depends on both samples, so both bytes must match. Byte compares test equality of
    // bits, so the casts of 178 and 253 to char do no harm.
    whole = _mm256_or_si256(
        whole, _mm256_and_si256(_mm256_cmpeq_epi8(cb8, _mm256_set1_epi8(78)),
                                _mm256_cmpeq_epi8(cr8, _mm256_set1_epi8(static_cast<char>(178)))));
    whole = _mm256_or_si256(
        whole, _mm256_and_si256(_mm256_cmpeq_epi8(cb8, _mm256_set1_epi8(static_cast<char>(178))),
                                _mm256_cmpeq_epi8(cr8, _mm256_set1_epi8(78))));
    unsigned mask = static_cast<unsigned>(_mm256_movemask_epi8(whole));
    while (mask) {
      // Bytes give one mask bit per pixel, so bit n is pixel x + n. Taking the lowest bit first
      // keeps the irregular list in increasing order.
      int lane = x + __builtin_ctz(mask);
      mask &= mask - 1;
      if (ConvertRow444Scalar(luma + lane, cb + lane, cr + lane, 1, bgr + 3 * lane,
                              irregular + found)) {
        irregular[found++] = lane;
      }
    }
  }
  if (x < width) {
    int tail =
        ConvertRow444Scalar(luma + x, cb + x, cr + x, width - x, bgr + 3 * x, irregular + found);
    // Tail indices start at 0 for pixel x, so they are shifted to row positions before being
    // counted.
    for (int k = found; k < found + tail; ++k) irregular[k] += x;
    found += tail;
  }
  return found;
}
