#pragma once
// The fonts of one showing, one per distinct description, so that each glyph is rasterised once
// however many frames draw it.

#include <array>
#include <memory>
#include <utility>
#include <vector>

#include "platform/font.h"

namespace platform {

class FontCache {
 public:
  // The font for the description, made on first use; null when no font can be loaded.
  Font* Get(const LogFont& description);

 private:
  FontLibrary m_library;
  std::vector<std::pair<std::array<uint8_t, kLogFontSize>, std::unique_ptr<Font>>> m_fonts;
};

}  // namespace platform
