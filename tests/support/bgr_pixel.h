#pragma once
// One 24-bit pixel as the stage buffers store it: blue, green, red.

#include <cstdint>
#include <ostream>

struct Bgr {
  uint8_t b, g, r;
  bool operator==(const Bgr&) const = default;
};

// Failures print the channels rather than raw bytes.
inline std::ostream& operator<<(std::ostream& out, const Bgr& pixel) {
  return out << "{b " << int(pixel.b) << ", g " << int(pixel.g) << ", r " << int(pixel.r) << "}";
}
