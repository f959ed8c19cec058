#pragma once
// Effects by the names that manifests and the tools use: a position from its name or from a
// decimal position, in the transition table (0 to 58) or the caption effect table (0 to 27).

#include <optional>
#include <string_view>

// Nothing when the text is neither a name nor a position inside the table.
std::optional<int> FindTransition(std::string_view nameOrNumber);
std::optional<int> FindCaptionEffect(std::string_view nameOrNumber);
