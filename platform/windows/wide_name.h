#pragma once
// Element names and paths cross to the wide-character services in the ANSI code page, as the
// ...A functions of the system convert them.

#include <string>

namespace platform {

// Empty when the text does not convert (an empty text converts to an empty one).
std::wstring WideFromAnsi(const std::string& text);
std::string AnsiFromWide(const wchar_t* text);

}  // namespace platform
