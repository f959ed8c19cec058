#pragma once
// The direction codes that records hand their routines. Each routine gives them its own meaning
// (the edge an effect starts from, the way strips alternate); 0 is "no direction".

#include <cstdint>

inline constexpr uint16_t kDirectionCodes[] = {0, 1, 4, 16, 64};

constexpr bool IsDirectionCode(uint16_t code) {
  for (uint16_t known : kDirectionCodes)
    if (code == known) return true;
  return false;
}
