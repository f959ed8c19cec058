#pragma once
// The 32-bit arithmetic of caption layout and effects. Positions and sizes come from films, so a
// sum or product may leave the 32-bit range: it wraps as the machine's registers do instead of
// being undefined, and a double too large for 32 bits converts to the integer indefinite value
// (INT32_MIN) as the processor's truncating conversion gives it.

#include <cstdint>

namespace caption_math {

inline int32_t Add(int32_t a, int32_t b) { return int32_t(uint32_t(a) + uint32_t(b)); }
inline int32_t Sub(int32_t a, int32_t b) { return int32_t(uint32_t(a) - uint32_t(b)); }
inline int32_t Mul(int32_t a, int32_t b) { return int32_t(uint32_t(a) * uint32_t(b)); }
// Truncating toward zero; a division by zero gives 0 instead of a fault.
inline int32_t Div(int32_t a, int32_t b) {
  if (b == 0) return 0;
  if (b == -1) return Sub(0, a);
  return a / b;
}
inline int32_t Trunc(double value) {
  if (!(value > -2147483649.0 && value < 2147483648.0)) return INT32_MIN;
  return static_cast<int32_t>(value);
}

}  // namespace caption_math
