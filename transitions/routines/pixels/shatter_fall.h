#pragma once
// What the two shatter routines share: each piece's fall target, drawn at Begin, and the pull
// that carries the pieces toward it frame by frame.

#include <cmath>
#include <cstdint>
#include <memory>
#include <new>

#include "effects/effect_random.h"

class ShatterFall {
 public:
  // count pieces, each with X = rand() mod 2w, then Y = rand() mod (h / 2) + 5h / 2.
  bool Build(size_t count, int32_t width, int32_t height) {
    Release();
    std::unique_ptr<int32_t[]> x(new (std::nothrow) int32_t[count]);
    std::unique_ptr<int32_t[]> y(new (std::nothrow) int32_t[count]);
    if (!x || !y) return false;
    for (size_t k = 0; k < count; ++k) {
      x[k] = EffectRand() % (2 * width);
      y[k] = EffectRand() % (height / 2) + (5 * height) / 2;
    }
    m_x = std::move(x);
    m_y = std::move(y);
    return true;
  }
  void Release() {
    m_x.reset();
    m_y.reset();
  }
  bool Ready() const { return m_x != nullptr; }
  int32_t X(size_t k) const { return m_x[k]; }
  int32_t Y(size_t k) const { return m_y[k]; }
  const int32_t* XList() const { return m_x.get(); }
  const int32_t* YList() const { return m_y.get(); }

 private:
  std::unique_ptr<int32_t[]> m_x;
  std::unique_ptr<int32_t[]> m_y;
};

// The accelerating pull of frame i of N, g = trunc(v * v).
inline int32_t ShatterPull(int32_t i, int32_t frames) {
  const double f = 4 * std::sqrt(static_cast<double>(frames));
  const double third = 0.33333334f;
  const double v =
      (((i + f) * (i + f) - f * f * third) / ((frames + f) * (frames + f))) * 1024 * 0.67;
  return static_cast<int32_t>(v * v);
}

// (value * g) >> 20 on 32-bit signed words, the product wrapping as the machine's would.
inline int32_t ShatterShift(int32_t value, int32_t g) {
  return static_cast<int32_t>(static_cast<int64_t>(value) * g) >> 20;
}
