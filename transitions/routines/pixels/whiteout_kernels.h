#pragma once
// The whiteout's three steps over plain bytes, each in a scalar and an SSE2 version that give the
// same bytes (SSE2 written out, since not every compiler vectorises the scalar loops). A Scalar
// step covers bytes first to bytes - 1; an SSE2 step covers its whole vectors and finishes from
// there with its Scalar twin.

#include <cstddef>
#include <cstdint>

// old + ((scale * 2 (grey - old)) >> 16) with scale = 32e, e below 1024: the fade to the negative.
void FadeToNegativeScalar(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t first,
                          size_t bytes, int16_t scale);
// min(255, max(v, 4v - e)) of the negative v: burning out to white.
void BurnOutNegativeScalar(uint8_t* out, const uint8_t* grey, size_t first, size_t bytes,
                           int16_t e);
// 255 + ((scale * 2 (new - 255)) >> 16): coming out of white.
void ComeOutOfWhiteScalar(uint8_t* out, const uint8_t* in, size_t first, size_t bytes,
                          int16_t scale);

void FadeToNegativeSse2(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes,
                        int16_t scale);
void BurnOutNegativeSse2(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e);
void ComeOutOfWhiteSse2(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale);

// Every entry covers bytes 0 to bytes - 1.
struct WhiteoutKernels {
  void (*fadeToNegative)(uint8_t* out, const uint8_t* old, const uint8_t* grey, size_t bytes,
                         int16_t scale);
  void (*burnOutNegative)(uint8_t* out, const uint8_t* grey, size_t bytes, int16_t e);
  void (*comeOutOfWhite)(uint8_t* out, const uint8_t* in, size_t bytes, int16_t scale);
};

// The table of the SIMD level in use; the AVX2 level uses the SSE2 steps.
const WhiteoutKernels& GetWhiteoutKernels();
