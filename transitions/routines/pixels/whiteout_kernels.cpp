/*
 * Blends bytes towards a picture, brightens them until they clip at white, or brings a picture out
 * of white, and offers the three steps as a table of function pointers. The vector loops widen
 * bytes to 16-bit lanes, repeat the scalar arithmetic there and pack the result. No state is kept
 * between calls, and each output byte depends only on input bytes at its own index.
 */
#include "transitions/routines/pixels/whiteout_kernels.h"

#include <algorithm>

#include "platform/cpu_features.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// (scale * d) >> 16 with the product's floor, as a 16-bit high multiply gives it.
int16_t HighProduct(int16_t scale, int16_t d) { return static_cast<int16_t>((scale * d) >> 16); }

}  // namespace

// The weight works out as e / 1024: old 100, grey 200 and scale 16384 (e = 512) give 100 + ((16384
// * 200) >> 16) = 150. Because of the floor, a rising byte stops just short of grey.
void FadeToNegativeScalar(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t first,
                          size_t bytes, int16_t scale) {
  for (size_t j = first; j < bytes; ++j)
    out[j] = static_cast<uint8_t>(old[j] +
                                  HighProduct(scale, static_cast<int16_t>(2 * (grey[j] - old[j]))));
}

void BurnOutNegativeScalar(uint8_t* out, const uint8_t* grey, size_t first, size_t bytes,
                           int16_t e) {
  for (size_t j = first; j < bytes; ++j) {
    const int16_t v = grey[j];
    // The clamp has to come before the narrowing: v = 200 with e = 200 gives 600, which would wrap
    // to 88. A byte keeps its value until e drops below 3v.
    out[j] = static_cast<uint8_t>(
        std::min<int16_t>(255, std::max<int16_t>(v, static_cast<int16_t>(4 * v - e))));
  }
}

// Scale 0 gives 255 everywhere; in = 55 at scale 16384 gives 255 + ((16384 * -400) >> 16) = 155.
void ComeOutOfWhiteScalar(uint8_t* out, const uint8_t* in, size_t first, size_t bytes,
                          int16_t scale) {
  for (size_t j = first; j < bytes; ++j)
    out[j] =
        static_cast<uint8_t>(255 + HighProduct(scale, static_cast<int16_t>(2 * (in[j] - 255))));
}

#if defined(__SSE2__)

namespace {

__m128i Load(const uint8_t* p) { return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p)); }
void Store(uint8_t* p, __m128i v) { _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v); }

// base + ((scale * 2 (target - base)) >> 16) on eight 16-bit lanes.
__m128i Approach(__m128i base, __m128i target, __m128i scale) {
  // The difference is doubled, not the scale: 64e would overflow a signed lane from e = 512 on,
  // while twice the difference stays within -510 to 510.
  const __m128i twice = _mm_slli_epi16(_mm_sub_epi16(target, base), 1);
  return _mm_add_epi16(base, _mm_mulhi_epi16(scale, twice));
}

}  // namespace

void FadeToNegativeSse2(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes,
                        int16_t scale) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i s = _mm_set1_epi16(scale);
  size_t j = 0;
  for (; j + 16 <= bytes; j += 16) {
    const __m128i o = Load(old + j);
    const __m128i g = Load(grey + j);
    const __m128i low = Approach(_mm_unpacklo_epi8(o, zero), _mm_unpacklo_epi8(g, zero), s);
    const __m128i high = Approach(_mm_unpackhi_epi8(o, zero), _mm_unpackhi_epi8(g, zero), s);
    Store(out + j, _mm_packus_epi16(low, high));
  }
  FadeToNegativeScalar(out, old, grey, j, bytes, scale);
}

void BurnOutNegativeSse2(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i shift = _mm_set1_epi16(e);
  // max(v, 4v - e) is at least 0; the saturating pack takes the min with 255.
  auto level = [&](__m128i v) {
    // The max must be signed: v = 10 with e = 200 gives -160, and v has to win.
    return _mm_max_epi16(v, _mm_sub_epi16(_mm_slli_epi16(v, 2), shift));
  };
  size_t j = 0;
  for (; j + 16 <= bytes; j += 16) {
    const __m128i g = Load(grey + j);
    Store(out + j,
          _mm_packus_epi16(level(_mm_unpacklo_epi8(g, zero)), level(_mm_unpackhi_epi8(g, zero))));
  }
  BurnOutNegativeScalar(out, grey, j, bytes, e);
}

void ComeOutOfWhiteSse2(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale) {
  const __m128i zero = _mm_setzero_si128();
  const __m128i white = _mm_set1_epi16(255);
  const __m128i s = _mm_set1_epi16(scale);
  size_t j = 0;
  for (; j + 16 <= bytes; j += 16) {
    const __m128i n = Load(in + j);
    const __m128i low = Approach(white, _mm_unpacklo_epi8(n, zero), s);
    const __m128i high = Approach(white, _mm_unpackhi_epi8(n, zero), s);
    Store(out + j, _mm_packus_epi16(low, high));
  }
  ComeOutOfWhiteScalar(out, in, j, bytes, scale);
}

#endif

namespace {

// Fixes first at 0 so that the scalar step fits the table's signature.
void FadeAllToNegativeScalar(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes,
                             int16_t scale) {
  FadeToNegativeScalar(out, old, grey, 0, bytes, scale);
}
void BurnAllOutNegativeScalar(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e) {
  BurnOutNegativeScalar(out, grey, 0, bytes, e);
}
void ComeAllOutOfWhiteScalar(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale) {
  ComeOutOfWhiteScalar(out, in, 0, bytes, scale);
}

const WhiteoutKernels kScalarKernels{FadeAllToNegativeScalar, BurnAllOutNegativeScalar,
                                     ComeAllOutOfWhiteScalar};
#if defined(__SSE2__)
const WhiteoutKernels kSse2Kernels{FadeToNegativeSse2, BurnOutNegativeSse2, ComeOutOfWhiteSse2};
#else
// The SSE2 steps are not defined in this build, so the scalar table stands in and must stay
// defined above.
const WhiteoutKernels kSse2Kernels = kScalarKernels;
#endif

}  // namespace

const WhiteoutKernels& GetWhiteoutKernels() {
  return platform::ForSimdLevel(kScalarKernels, kSse2Kernels, kSse2Kernels);
}
