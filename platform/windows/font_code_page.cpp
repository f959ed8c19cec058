/*
 * Maps the selected font's character set to a code page, then marks that page's lead bytes.
 */
#include "platform/windows/font_code_page.h"

#include <cstdint>

namespace platform {

FontCodePage CodePageOfSelectedFont(HDC dc) {
  FontCodePage codePage;
  const int charSet = GetTextCharsetInfo(dc, nullptr, 0);
  CHARSETINFO info{};
  // These two sets follow the system's settings; the others are translated, the set passed as the
  // pointer's own value. A set without a translation keeps the default 1252.
  if (charSet == DEFAULT_CHARSET)
    codePage.number = GetACP();
  else if (charSet == OEM_CHARSET)
    codePage.number = GetOEMCP();
  else if (TranslateCharsetInfo(reinterpret_cast<DWORD*>(static_cast<uintptr_t>(charSet)), &info,
                                TCI_SRCCHARSET))
    codePage.number = info.ciACP;
  CPINFO ranges{};
  if (GetCPInfo(codePage.number, &ranges) && ranges.MaxCharSize == 2) {
    // Pairs of bounds, ended by a zero pair.
    for (int i = 0; i + 1 < MAX_LEADBYTES && ranges.LeadByte[i] != 0; i += 2)
      for (int b = ranges.LeadByte[i]; b <= ranges.LeadByte[i + 1]; ++b) codePage.lead[b] = true;
  }
  return codePage;
}

}  // namespace platform
