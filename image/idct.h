#pragma once
// The inverse DCT of one 8x8 block in saturating 16-bit fixed point (AAN), followed by the
// store of its 64 samples as bytes. Every variant gives the same bytes for every input.

#include <cstddef>
#include <cstdint>

// Coefficients in natural order, dequantised, with the +1024 level shift in coefficient 0.
using IdctStoreFn = void (*)(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride);
using IdctStorePairFn = void (*)(const int16_t* first, uint8_t* out_first,
                                 std::ptrdiff_t stride_first, const int16_t* second,
                                 uint8_t* out_second, std::ptrdiff_t stride_second);

// Pre-scaling factors and the left shift that goes with each, row-major.
struct IdctPrescale {
  int16_t factor[64];
  int8_t shift[64];
};
const IdctPrescale& GetIdctPrescale();

void IdctStoreScalar(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride);
void IdctStoreSse2(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride);
void IdctStorePairSse2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second);
void IdctStorePairAvx2(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                       const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second);

// A block whose only coefficient is the DC term gives one value in all 64 samples.
inline uint8_t IdctDcOnlySample(int16_t dc) {
  int16_t shifted = static_cast<int16_t>(static_cast<uint16_t>(dc) << 3);
  int prescaled = (shifted * 16384) >> 16;
  int rounded = prescaled + 8;
  if (rounded > 32767) rounded = 32767;
  int value = rounded >> 4;
  return static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
}
