/*
 * Walks a byte string, joining lead and trail bytes into one code, and advances the pen by each
 * character's extent.
 */
#include "platform/text_out.h"

#include <cstdint>

#include "platform/font.h"

namespace platform {

int TextOut(DeviceContext& dc, int x, int y, const char* bytes, int count) {
  Surface* surface = dc.SelectedSurface();
  Font* font = dc.SelectedFont();
  if (surface == nullptr || font == nullptr || bytes == nullptr) return 0;
  // 64 bits, so adding an extent cannot overflow before the range check.
  int64_t penX = x;
  for (int i = 0; i < count;) {
    uint16_t code = static_cast<uint8_t>(bytes[i]);
    int length = 1;
    // A lead byte ending the string is drawn alone.
    if (font->IsLeadByte(static_cast<uint8_t>(code)) && i + 1 < count) {
      code = static_cast<uint16_t>(code << 8 | static_cast<uint8_t>(bytes[i + 1]));
      length = 2;
    }
    // Pen positions past the 32-bit range would wrap; nothing drawn there is visible anyway.
    if (penX > INT32_MAX) break;
    font->DrawCharacter(*surface, static_cast<int32_t>(penX), y, code, dc.GetTextColor(),
                        dc.GetClipRegion());
    penX += font->CharacterExtent(code).cx;
    i += length;
  }
  // A count of zero or an early stop also returns 1.
  return 1;
}

}  // namespace platform
