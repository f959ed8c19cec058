#include "tools/code_page_text.h"

#include <windows.h>

namespace {

// The code page the player's text layer uses for each LOGFONT character set.
UINT CodePageOf(int charSet) {
  switch (charSet) {
    case 128:
      return 932;
    case 129:
      return 949;
    case 130:
      return 1361;
    case 134:
      return 936;
    case 136:
      return 950;
    case 161:
      return 1253;
    case 162:
      return 1254;
    case 163:
      return 1258;
    case 177:
      return 1255;
    case 178:
      return 1256;
    case 186:
      return 1257;
    case 204:
      return 1251;
    case 222:
      return 874;
    case 238:
      return 1250;
    default:
      return 1252;
  }
}

std::wstring Widen(UINT codePage, const char* text, int size, bool& ok) {
  ok = true;
  if (size == 0) return {};
  int length = MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, size, nullptr, 0);
  if (length <= 0) {
    ok = false;
    return {};
  }
  std::wstring wide(static_cast<std::size_t>(length), L'\0');
  MultiByteToWideChar(codePage, MB_ERR_INVALID_CHARS, text, size, wide.data(), length);
  return wide;
}

std::string Narrow(UINT codePage, const std::wstring& wide, bool exact) {
  if (wide.empty()) return {};
  const int size = static_cast<int>(wide.size());
  BOOL usedDefault = FALSE;
  BOOL* check = exact ? &usedDefault : nullptr;
  const DWORD flags = exact ? WC_NO_BEST_FIT_CHARS : 0;
  int length = WideCharToMultiByte(codePage, flags, wide.data(), size, nullptr, 0, nullptr, check);
  if (length <= 0 || usedDefault) return {};
  std::string text(static_cast<std::size_t>(length), '\0');
  WideCharToMultiByte(codePage, flags, wide.data(), size, text.data(), length, nullptr, check);
  return usedDefault ? std::string() : text;
}

// The system tables give the unassigned bytes of the single-byte code pages (0x81 in 1252, ...)
// the C1 control of the same value; they hold no character, as the other platform treats them.
bool UnassignedByte(unsigned char byte, wchar_t converted) {
  return byte >= 0x80 && converted >= 0x80 && converted <= 0x9F;
}

}  // namespace

bool Utf8ToCodePage(const std::string& utf8, int charSet, std::string& stored) {
  stored.clear();
  bool ok = false;
  const std::wstring wide = Widen(CP_UTF8, utf8.data(), static_cast<int>(utf8.size()), ok);
  if (!ok) return false;
  if (wide.empty()) return true;
  stored = Narrow(CodePageOf(charSet), wide, true);
  return !stored.empty();
}

std::string CodePageToUtf8(const std::string& stored, int charSet) {
  const UINT codePage = CodePageOf(charSet);
  std::wstring wide;
  // One character at a time, so that a byte the code page does not hold becomes U+FFFD alone
  // and the characters after it still come through.
  for (std::size_t at = 0; at < stored.size();) {
    const unsigned char byte = static_cast<unsigned char>(stored[at]);
    int size = IsDBCSLeadByteEx(codePage, byte) && at + 1 < stored.size() ? 2 : 1;
    bool ok = false;
    std::wstring one = Widen(codePage, stored.data() + at, size, ok);
    if (ok && size == 1 && one.size() == 1 && UnassignedByte(byte, one[0])) ok = false;
    if (!ok || one.empty()) {
      wide += L'\xFFFD';
      ++at;
      continue;
    }
    wide += one;
    at += static_cast<std::size_t>(size);
  }
  return Narrow(CP_UTF8, wide, false);
}
