/*
 * Reads the decimal number that starts at the sixth character of a file name.
 */
#include "media/cd_track_name.h"

namespace {

constexpr std::size_t kSkipped = 5;
constexpr long kLargestTrack = 0x7FFFFFFF;

}  // namespace

int TrackFromFileName(const char* name, std::size_t length) {
  if (name == nullptr || length <= kSkipped) return 0;
  std::size_t i = kSkipped;
  bool negative = false;
  // strtol's reading: leading blanks, then a sign, then digits.
  while (i < length && (name[i] == ' ' || (name[i] >= '\t' && name[i] <= '\r'))) ++i;
  if (i < length && (name[i] == '+' || name[i] == '-')) negative = name[i++] == '-';
  long value = 0;
  for (; i < length && name[i] >= '0' && name[i] <= '9'; ++i) {
    value = value * 10 + (name[i] - '0');
    // The clamp runs after each digit, so value enters the next step no larger than 2147483647,
    // however many digits follow.
    if (value > kLargestTrack) value = kLargestTrack;
  }
  return int(negative ? -value : value);
}
