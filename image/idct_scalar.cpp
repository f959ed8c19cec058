/*
 * Computes the inverse DCT in plain C++. Coefficients are scaled by the shared prescale table,
 * Step runs over the eight columns and then the eight rows, and the results are rounded, clamped
 * and stored as bytes. Sums saturate at 16 bits, so the order of operations is part of the result
 * and must stay in line with the SIMD variants.
 */
#include <cmath>

#include "image/idct.h"

namespace {

int16_t Saturate(int value) {
  return static_cast<int16_t>(value > 32767 ? 32767 : value < -32768 ? -32768 : value);
}
int16_t Add(int16_t a, int16_t b) { return Saturate(a + b); }
int16_t Sub(int16_t a, int16_t b) { return Saturate(a - b); }
// Shift left without saturation, multiply, keep the high 16 bits of the product.
int16_t Mul(int16_t x, int16_t factor, int shift) {
  // Shifting as unsigned drops the high bits without signed overflow.
  int16_t shifted = static_cast<int16_t>(static_cast<uint16_t>(static_cast<uint16_t>(x) << shift));
  return static_cast<int16_t>((shifted * factor) >> 16);
}

// Mul scales by factor * 2^shift / 65536, so 23170 with shift 2 gives 92680 / 65536, about 1.4142.
constexpr int16_t kSqrt2 = 23170;     // shift 2
constexpr int16_t k2_613126 = 21407;  // shift 3
constexpr int16_t k1_082392 = 17734;  // shift 2
constexpr int16_t k0_765367 = 25080;  // shift 1

void Step(int16_t* x[8]) {
  // All inputs are copied first, because the results are written back over them.
  int16_t x0 = *x[0], x1 = *x[1], x2 = *x[2], x3 = *x[3];
  int16_t x4 = *x[4], x5 = *x[5], x6 = *x[6], x7 = *x[7];
  int16_t t10 = Add(x0, x4);
  int16_t t11 = Sub(x0, x4);
  int16_t t13 = Add(x2, x6);
  int16_t t12 = Sub(Mul(Sub(x2, x6), kSqrt2, 2), t13);
  int16_t e0 = Add(t10, t13);
  int16_t e3 = Sub(t10, t13);
  int16_t e1 = Add(t11, t12);
  int16_t e2 = Sub(t11, t12);
  int16_t z13 = Add(x5, x3);
  int16_t z10 = Sub(x5, x3);
  int16_t z11 = Add(x1, x7);
  int16_t z12 = Sub(x1, x7);
  int16_t o7 = Add(z11, z13);
  int16_t o11 = Mul(Sub(z11, z13), kSqrt2, 2);
  int16_t w = Mul(Sub(z10, z12), k0_765367, 1);
  int16_t p = Sub(Mul(z12, k1_082392, 2), w);
  int16_t m = Sub(w, Mul(z10, k2_613126, 3));
  // Each of o6, o5 and o4 builds on the one before; regrouping them could saturate differently.
  int16_t o6 = Sub(p, o7);
  int16_t o5 = Sub(o11, o6);
  int16_t o4 = Add(m, o5);
  *x[0] = Add(e0, o7);
  *x[7] = Sub(e0, o7);
  *x[1] = Add(e1, o6);
  *x[6] = Sub(e1, o6);
  *x[2] = Add(e2, o5);
  *x[5] = Sub(e2, o5);
  *x[4] = Add(e3, o4);
  *x[3] = Sub(e3, o4);
}

IdctPrescale MakePrescale() {
  IdctPrescale table{};
  const double pi = std::acos(-1.0);
  double a[8];
  a[0] = 1.0;
  for (int k = 1; k < 8; ++k) a[k] = std::sqrt(2.0) * std::cos(k * pi / 16.0);
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // A shift one lower doubles the factor, so the total scale stays 2 * a[r] * a[c] while small
      // factors keep more precision.
      int shift = 3;
      if (r == 5 && c >= 4) shift = 2;
      if (r == 6) shift = 2;
      if (r == 7) shift = 1;
      table.shift[r * 8 + c] = static_cast<int8_t>(shift);
      table.factor[r * 8 + c] =
          static_cast<int16_t>(std::lround(16384.0 * std::ldexp(1.0, 3 - shift) * a[r] * a[c]));
    }
  }
  return table;
}

}  // namespace

const IdctPrescale& GetIdctPrescale() {
  // Built on the first call and then shared.
  static const IdctPrescale table = MakePrescale();
  return table;
}

void IdctStoreScalar(const int16_t* coefficients, uint8_t* out, std::ptrdiff_t stride) {
  const IdctPrescale& prescale = GetIdctPrescale();
  int16_t block[64];
  for (int i = 0; i < 64; ++i)
    block[i] = Mul(coefficients[i], prescale.factor[i], prescale.shift[i]);
  int16_t* lanes[8];
  for (int c = 0; c < 8; ++c) {
    for (int k = 0; k < 8; ++k) lanes[k] = &block[k * 8 + c];
    Step(lanes);
  }
  // The row pass works on the column pass's output.
  for (int r = 0; r < 8; ++r) {
    for (int k = 0; k < 8; ++k) lanes[k] = &block[r * 8 + k];
    Step(lanes);
  }
  for (int r = 0; r < 8; ++r) {
    for (int c = 0; c < 8; ++c) {
      // The 8 rounds the division by 16. A lone coefficient of 1024 arrives as 2048, and 2056 >> 4
      // gives 128, mid-grey.
      int value = Add(block[r * 8 + c], 8) >> 4;
      out[r * stride + c] = static_cast<uint8_t>(value < 0 ? 0 : value > 255 ? 255 : value);
    }
  }
}
