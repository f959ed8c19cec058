/*
 * Resolves an effect's text to its position, trying it as a decimal number first and as a table
 * name second.
 */
#include "stage/effect_names.h"

#include <charconv>

#include "captions/caption_effect_table.h"
#include "transitions/transition_table.h"

namespace {

// Text that is wholly a number fitting an int never reaches the names: of 59 effects, "58" gives
// 58 and "59" nothing, while "5a" is compared as a name.
std::optional<int> Find(std::string_view text, const char* (*name)(int), int count) {
  int number = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
    if (number >= 0 && number < count) return number;
    return std::nullopt;
  }
  for (int i = 0; i < count; ++i)
    if (text == name(i)) return i;
  return std::nullopt;
}

}  // namespace

std::optional<int> FindTransition(std::string_view nameOrNumber) {
  return Find(nameOrNumber, TransitionName, kTransitionCount);
}

std::optional<int> FindCaptionEffect(std::string_view nameOrNumber) {
  return Find(nameOrNumber, CaptionEffectName, kCaptionEffectCount);
}
