#pragma once
// The code page GDI reads the bytes of a text in for the font selected into a device context (the
// one its character set chooses), and which of its bytes lead a double-byte character.

#include <windows.h>

#include <array>

namespace platform {

struct FontCodePage {
  unsigned number = 1252;
  std::array<bool, 256> lead{};
};

FontCodePage CodePageOfSelectedFont(HDC dc);

}  // namespace platform
