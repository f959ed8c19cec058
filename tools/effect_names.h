#pragma once
// The stable names by which manifests, listings and previews refer to the effects, by position in
// the transition table (0 to 58) and the caption effect table (0 to 27).

#include <optional>
#include <string_view>

inline constexpr int kTransitionPositions = 59;
inline constexpr int kCaptionEffectPositions = 28;

// Null for a position outside the table.
const char* TransitionName(int position);
const char* CaptionEffectName(int position);

// A position from its name, or a decimal position; nothing when neither.
std::optional<int> FindTransition(std::string_view nameOrNumber);
std::optional<int> FindCaptionEffect(std::string_view nameOrNumber);
