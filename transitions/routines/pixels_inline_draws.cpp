#include "transitions/routines/pixels_inline_draws.h"

namespace {

constexpr uint32_t InverseOf(uint32_t odd) {
  uint32_t inverse = odd;  // right to 3 bits; each step doubles that
  for (int step = 0; step < 4; ++step) inverse *= 2 - odd * inverse;
  return inverse;
}
constexpr uint32_t kMultiplierInverse = InverseOf(draw_rule::kMultiplier);
static_assert(kMultiplierInverse * draw_rule::kMultiplier == 1u);

}  // namespace

// With s1 = (v0 << 16) | L for the unknown 16 low bits L, the next state's bits 16 to 30 must be
// v1: a * L moves that state by a > 2^16 per step of L, so within each 2^31 wrap at most one L
// lands in the 2^16 states showing v1. Seven wraps or so to try, each checked against v2 and v3.
int StatesGiving(const int32_t values[4], uint32_t states[2]) {
  using draw_rule::kIncrement;
  using draw_rule::kMultiplier;
  using draw_rule::ValueOf;
  const uint64_t a = kMultiplier;
  const uint64_t high = static_cast<uint64_t>(values[0]) << 16;
  const uint64_t base = a * high + kIncrement;
  const uint64_t last = base + a * 65535;
  const uint64_t wrap = uint64_t{1} << 31;
  const uint64_t shown = static_cast<uint64_t>(values[1]) << 16;
  int found = 0;
  for (uint64_t n = base / wrap; n <= last / wrap; ++n) {
    const uint64_t lo = n * wrap + shown;
    const uint64_t hi = lo + 65536;
    if (hi <= base || lo > last) continue;
    const uint64_t low = lo <= base ? 0 : (lo - base + a - 1) / a;
    if (low > 65535 || base + a * low >= hi) continue;
    const uint32_t s1 = static_cast<uint32_t>(high | low);
    uint32_t s = s1;
    bool gives = true;
    for (int k = 1; k < 4 && gives; ++k) {
      s = s * kMultiplier + kIncrement;
      gives = ValueOf(s) == values[k];
    }
    if (!gives) continue;
    if (found < 2) states[found] = ((s1 - kIncrement) * kMultiplierInverse) & 0x7fffffffu;
    ++found;
  }
  return found;
}
