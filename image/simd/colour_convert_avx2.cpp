/*
 * Adds ready-made 16-bit blue, green and red offsets to a row of luma and writes clamped,
 * interleaved BGR bytes. AssembleRowAvx2 takes 32 pixels at a time, then 16, and hands the rest to
 * AssembleRowSse2. LoadOffsets repeats each offset over the pixels that share it, and
 * GetInterleaveMasks builds the shuffles that weave the channels together.
 */
#include <immintrin.h>

#include "image/colour_kernels.h"
#include "image/simd/colour_avx2.h"

namespace {

// Gives the offsets of pixels x to x + 15, each repeated 1 << h_shift times; shifts other than 0
// and 1 are handled as 2. Just the 16, 8 or 4 offsets needed are read.
inline __attribute__((always_inline)) __m256i LoadOffsets(const int16_t* row, int x, int h_shift) {
  if (h_shift == 0) return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(row + x));
  __m128i o;
  if (h_shift == 1) {
    o = _mm_loadu_si128(reinterpret_cast<const __m128i*>(row + (x >> 1)));
  } else {
    o = _mm_loadl_epi64(reinterpret_cast<const __m128i*>(row + (x >> 2)));
    o = _mm_unpacklo_epi16(o, o);
  }
  return _mm256_inserti128_si256(_mm256_castsi128_si256(_mm_unpacklo_epi16(o, o)),
                                 _mm_unpackhi_epi16(o, o), 1);
}

}  // namespace

namespace colour_avx2 {

const InterleaveMasks& GetInterleaveMasks() {
  static const InterleaveMasks masks = [] {
    InterleaveMasks made;
    for (int chunk = 0; chunk < 3; ++chunk) {
      for (int channel = 0; channel < 3; ++channel) {
        alignas(16) int8_t bytes[16];
        for (int i = 0; i < 16; ++i) {
          int j = 16 * chunk + i;
          // Byte 0 of chunk 1 has j = 16, so it takes channel 1 of pixel 5. An entry of -128 makes
          // the shuffle write zero, which lets the three channels be joined with OR.
          bytes[i] = (j % 3 == channel) ? static_cast<int8_t>(j / 3) : static_cast<int8_t>(-128);
        }
        made.m[chunk][channel] = _mm_load_si128(reinterpret_cast<const __m128i*>(bytes));
      }
    }
    return made;
  }();
  return masks;
}

}  // namespace colour_avx2

using namespace colour_avx2;

void AssembleRowAvx2(const uint8_t* luma, const int16_t* blue, const int16_t* green,
                     const int16_t* red, int h_shift, int width, uint8_t* bgr) {
  const InterleaveMasks& masks = GetInterleaveMasks();
  int x = 0;
  const WideMasks wide = Widen(masks);
  for (; x + 32 <= width; x += 32) {
    __m256i y_low =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    __m256i y_high =
        _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x + 16)));
    auto channel = [&](const int16_t* offsets) __attribute__((always_inline)) {
      __m256i low = _mm256_adds_epi16(y_low, LoadOffsets(offsets, x, h_shift));
      __m256i high = _mm256_adds_epi16(y_high, LoadOffsets(offsets, x + 16, h_shift));
      // The pack clamps to 0..255 within each lane, leaving pixels 0-7, 16-23, 8-15, 24-31 for
      // StoreInterleaved32 to reorder.
      return _mm256_packus_epi16(low, high);
    };
    StoreInterleaved32(channel(blue), channel(green), channel(red), wide, bgr + 3 * x);
  }
  for (; x + 16 <= width; x += 16) {
    __m256i y = _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(luma + x)));
    __m256i b = _mm256_adds_epi16(y, LoadOffsets(blue, x, h_shift));
    __m256i g = _mm256_adds_epi16(y, LoadOffsets(green, x, h_shift));
    __m256i r = _mm256_adds_epi16(y, LoadOffsets(red, x, h_shift));
    // The pack leaves b, g, b, g in 8-byte quarters; 0xD8 swaps the middle two, so b fills the low
    // lane and g the high one.
    __m256i bg = _mm256_permute4x64_epi64(_mm256_packus_epi16(b, g), 0xD8);
    __m256i rr = _mm256_permute4x64_epi64(_mm256_packus_epi16(r, r), 0xD8);
    __m128i vb = _mm256_castsi256_si128(bg);
    __m128i vg = _mm256_extracti128_si256(bg, 1);
    __m128i vr = _mm256_castsi256_si128(rr);
    uint8_t* out = bgr + 3 * x;
    for (int chunk = 0; chunk < 3; ++chunk) {
      __m128i v = _mm_or_si128(_mm_or_si128(_mm_shuffle_epi8(vb, masks.m[chunk][0]),
                                            _mm_shuffle_epi8(vg, masks.m[chunk][1])),
                               _mm_shuffle_epi8(vr, masks.m[chunk][2]));
      _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16 * chunk), v);
    }
  }
  // At most 15 pixels remain, and x is a multiple of 16, so x >> h_shift lands exactly on the
  // first offset they use.
  if (x < width) {
    AssembleRowSse2(luma + x, blue + (x >> h_shift), green + (x >> h_shift), red + (x >> h_shift),
                    h_shift, width - x, bgr + 3 * x);
  }
}
