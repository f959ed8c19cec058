#pragma once
// Byte-wise frame loops that the compiler vectorises at -O2: each chunk is copied into local
// arrays, which cannot alias the frame, computed there and copied out; the tail goes byte by byte
// through the same function. A chunk of 48 bytes is 16 whole pixels.

#include <cstddef>
#include <cstdint>
#include <cstring>

constexpr size_t kByteChunk = 48;

// out[j] = compute(j % 3, a[j], b[j]) for j below bytes.
template <typename Compute>
inline void MapBytes(uint8_t* out, const uint8_t* a, const uint8_t* b, size_t bytes, Compute compute) {
  size_t j = 0;
  for (; j + kByteChunk <= bytes; j += kByteChunk) {
    uint8_t x[kByteChunk], y[kByteChunk], z[kByteChunk];
    std::memcpy(x, a + j, kByteChunk);
    std::memcpy(y, b + j, kByteChunk);
    for (size_t m = 0; m < kByteChunk; ++m) z[m] = compute(m % 3, x[m], y[m]);
    std::memcpy(out + j, z, kByteChunk);
  }
  for (; j < bytes; ++j) out[j] = compute(j % 3, a[j], b[j]);
}
