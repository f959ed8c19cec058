/*
 * Looks fonts up by the bytes of their description; a null font is kept too, so a failure is not
 * retried.
 */
#include "platform/font_cache.h"

namespace platform {

Font* FontCache::Get(const LogFont& description) {
  const std::array<uint8_t, kLogFontSize> key = description.Bytes();
  for (auto& [bytes, font] : m_fonts)
    if (bytes == key) return font.get();
  m_fonts.emplace_back(key, m_library.CreateFont(description));
  return m_fonts.back().second.get();
}

}  // namespace platform
