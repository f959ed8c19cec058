/*
 * Converts names between the ANSI code page and UTF-16, measuring with a first call and filling a
 * string of that length with a second.
 */
#include "platform/windows/wide_name.h"

#include <windows.h>

namespace platform {

std::wstring WideFromAnsi(const std::string& text) {
  // A name cut short at an inner terminator would name something else.
  if (text.empty() || text.find('\0') != std::string::npos) return std::wstring();
  // The flag makes an invalid byte fail the conversion, so no altered name comes out.
  const int length = MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(),
                                         static_cast<int>(text.size()), nullptr, 0);
  if (length <= 0) return std::wstring();
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(CP_ACP, MB_ERR_INVALID_CHARS, text.data(), static_cast<int>(text.size()),
                      wide.data(), length);
  return wide;
}

std::string AnsiFromWide(const wchar_t* text) {
  if (text == nullptr || *text == L'\0') return std::string();
  // The -1 counts the terminator too, so a length of 1 is an empty text; L"ab" measures 3 and
  // pop_back leaves 2.
  const int length = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (length <= 1) return std::string();
  std::string narrow(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(CP_ACP, 0, text, -1, narrow.data(), length, nullptr, nullptr);
  narrow.pop_back();  // the terminator
  return narrow;
}

}  // namespace platform
