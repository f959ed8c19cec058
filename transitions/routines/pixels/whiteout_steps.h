#pragma once
// The whiteout's three steps over plain bytes, each in a scalar and an SSE2 version that give the
// same bytes (SSE2 written out, since not every compiler vectorises the scalar loops). A step
// covers bytes first to bytes - 1.

#include <cstddef>
#include <cstdint>

// old + ((scale * 2 (grey - old)) >> 16) with scale = 32e, e below 1024: the fade to the negative.
void FadeToNegativeScalar(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t first, size_t bytes,
                          int16_t scale);
// min(255, max(v, 4v - e)) of the negative v: burning out to white.
void BurnOutNegativeScalar(uint8_t* out, const uint8_t* grey, size_t first, size_t bytes, int16_t e);
// 255 + ((scale * 2 (new - 255)) >> 16): coming out of white.
void ComeOutOfWhiteScalar(uint8_t* out, const uint8_t* in, size_t first, size_t bytes, int16_t scale);

#if defined(__SSE2__)
#define WHITEOUT_SSE2 1
void FadeToNegativeSse2(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes, int16_t scale);
void BurnOutNegativeSse2(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e);
void ComeOutOfWhiteSse2(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale);
#endif

// The fastest of each that the build has.
inline void FadeToNegative(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes, int16_t scale) {
#if defined(WHITEOUT_SSE2)
  FadeToNegativeSse2(out, old, grey, bytes, scale);
#else
  FadeToNegativeScalar(out, old, grey, 0, bytes, scale);
#endif
}
inline void BurnOutNegative(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e) {
#if defined(WHITEOUT_SSE2)
  BurnOutNegativeSse2(out, grey, bytes, e);
#else
  BurnOutNegativeScalar(out, grey, 0, bytes, e);
#endif
}
inline void ComeOutOfWhite(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale) {
#if defined(WHITEOUT_SSE2)
  ComeOutOfWhiteSse2(out, in, bytes, scale);
#else
  ComeOutOfWhiteScalar(out, in, 0, bytes, scale);
#endif
}
