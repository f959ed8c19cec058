/*
 * Translates between effect positions and their names, in both directions. Two tables indexed by
 * position hold the names; the name functions index them after a range check, and both lookups
 * share Find, which takes a text as a number first and as a name second.
 */
#include "tools/effect_names.h"

#include <charconv>

namespace {

// The index is the position, so a name inserted in the middle would renumber all that follow. The
// list and kTransitionPositions have to change together: surplus names do not compile, but a
// missing one would leave a null at the end, which Find must not compare with.
const char* const kTransitionNames[kTransitionPositions] = {
    "push-strips",           // 0
    "push-bands",            // 1
    "cover-strips",          // 2
    "cover-bands",           // 3
    "wipe-strips",           // 4
    "wipe-bands",            // 5
    "burn",                  // 6
    "quad-page-roll",        // 7
    "quad-page-curl",        // 8
    "clock",                 // 9
    "fine-shatter",          // 10
    "shatter-4",             // 11
    "shatter-8",             // 12
    "shatter-20",            // 13
    "whiteout",              // 14
    "random-blocks-4",       // 15
    "random-blocks-8",       // 16
    "random-blocks-20",      // 17
    "doors",                 // 18
    "stretch-from-top",      // 19
    "stretch-from-bottom",   // 20
    "stretch-from-left",     // 21
    "stretch-from-right",    // 22
    "cross-fade",            // 23
    "cut",                   // 24
    "page-roll",             // 25
    "corner-fold",           // 26
    "page-curl",             // 27
    "pinwheel",              // 28
    "push-up",               // 29
    "push-down",             // 30
    "push-left",             // 31
    "push-right",            // 32
    "particles",             // 33
    "blinds-up",             // 34
    "blinds-down",           // 35
    "blinds-from-right",     // 36
    "blinds-from-left",      // 37
    "cover-from-bottom",     // 38
    "cover-from-top",        // 39
    "cover-from-right",      // 40
    "cover-from-left",       // 41
    "turn-around-vertical",  // 42
    "turn-around-horizontal",// 43
    "pendulum",              // 44
    "swing-top",             // 45
    "swing-bottom",          // 46
    "swing-left",            // 47
    "swing-right",           // 48
    "implode",               // 49
    "implode-explode",       // 50
    "curved-page",           // 51
    "curved-page-vertical",  // 52
    "scallop-rise",          // 53
    "wipe-up",               // 54
    "wipe-down",             // 55
    "wipe-left",             // 56
    "wipe-right",            // 57
    "random",                // 58
};

// Some names stand in both tables with different positions: "wipe-up" is 23 here and 54 among the
// transitions, "random" is 27 here and 58 there. A name therefore means something only together
// with its table.
const char* const kCaptionEffectNames[kCaptionEffectPositions] = {
    "stack-from-bottom",        // 0
    "stack-from-top",           // 1
    "stack-from-right",         // 2
    "stack-from-left",          // 3
    "box-open",                 // 4
    "iris",                     // 5
    "converge",                 // 6
    "fly-lines-from-bottom",    // 7
    "fly-lines-from-top",       // 8
    "fly-lines-from-right",     // 9
    "fly-lines-from-left",      // 10
    "half-time",                // 11
    "fly-glyphs-from-bottom",   // 12
    "fly-glyphs-from-top",      // 13
    "fly-glyphs-from-right",    // 14
    "fly-glyphs-from-left",     // 15
    "box-open-horizontal",      // 16
    "box-open-vertical",        // 17
    "vortex",                   // 18
    "slide-from-bottom",        // 19
    "slide-from-top",           // 20
    "slide-from-right",         // 21
    "slide-from-left",          // 22
    "wipe-up",                  // 23
    "wipe-down",                // 24
    "wipe-from-right",          // 25
    "wipe-from-left",           // 26
    "random",                   // 27
};

// Names must match exactly, including case. The count has to be that of the given table, as it
// bounds both the accepted numbers and the search.
std::optional<int> Find(std::string_view text, const char* const* names, int count) {
  int number = 0;
  // The text counts as a number only if from_chars consumes all of it: "23" and "023" both give
  // 23, while "23x" stops early and goes on to the names. A number too large for an int reports an
  // error, is then sought as a name and finds nothing.
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), number);
  if (error == std::errc() && end == text.data() + text.size() && !text.empty()) {
    // from_chars accepts a minus sign, hence the lower bound. A whole number outside the table,
    // such as 59 for a transition, ends here without a search of the names.
    if (number >= 0 && number < count) return number;
    return std::nullopt;
  }
  for (int i = 0; i < count; ++i)
    if (text == names[i]) return i;
  return std::nullopt;
}

}  // namespace

// Callers must test for null before making a string of the result.
const char* TransitionName(int position) {
  return position >= 0 && position < kTransitionPositions ? kTransitionNames[position] : nullptr;
}

const char* CaptionEffectName(int position) {
  return position >= 0 && position < kCaptionEffectPositions ? kCaptionEffectNames[position]
                                                             : nullptr;
}

// Nothing is returned for an unknown name, so position 0 remains an ordinary answer.
std::optional<int> FindTransition(std::string_view nameOrNumber) {
  return Find(nameOrNumber, kTransitionNames, kTransitionPositions);
}

std::optional<int> FindCaptionEffect(std::string_view nameOrNumber) {
  return Find(nameOrNumber, kCaptionEffectNames, kCaptionEffectPositions);
}
