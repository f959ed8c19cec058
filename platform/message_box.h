#pragma once
// Modal message boxes with an OK button. A null caption stands for the system's default caption
// ("Error" is passed explicitly by the boxes the player window owns).

#include <functional>
#include <string>

namespace platform {

inline constexpr const char* kDefaultMessageCaption = "Brontavel";

// Shows the box and returns when it has been answered. With BRONTAVEL_MESSAGES=stderr the box is
// written to standard error as one line (caption, then text) and counts as answered.
void MessageBox(const char* text, const char* caption = nullptr);

// Tests observe the boxes through this hook; while it is set, boxes go only to it.
using MessageBoxHook = std::function<void(const std::string& text, const std::string& caption)>;
void SetMessageBoxHook(MessageBoxHook hook);

}  // namespace platform
