#pragma once
// The cross-fade's byte blend: frame = o + (((n - o) * a) >> 8), low 8 bits, with a from 0 to
// 256. Only bits 8 to 15 of the product reach the result, so 16-bit lanes give the same bytes as
// the signed 32-bit formula with its arithmetic shift.
//
// Every entry blends bytes 0 to count - 1. A vector kernel covers its whole vectors and finishes
// from where it stopped with the Scalar twin, which takes that first byte.

#include <cstddef>
#include <cstdint>

namespace sliding {

void BlendBytesScalar(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes,
                      size_t first, size_t count, uint16_t a);
void BlendBytesSse2(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                    uint16_t a);
void BlendBytesAvx2(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                    uint16_t a);

struct BlendKernels {
  void (*blendBytes)(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                     uint16_t a);
};

// The table of the SIMD level in use.
const BlendKernels& GetBlendKernels();

}  // namespace sliding
