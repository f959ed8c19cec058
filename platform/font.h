#pragma once
// A font made from its stored description (LOGFONTA): the face closest to the named one, at the
// size, weight and slant asked for, with the code page its character set chooses. It measures and
// draws one character at a time; a character is one byte, or two when the first is a lead byte of
// the code page. Glyphs are rasterised once and kept for the font's life.

#include <cstdint>
#include <memory>
#include <string>

#include "platform/clip_region.h"
#include "platform/log_font.h"
#include "platform/surface.h"

namespace platform {

struct TextMetrics {
  int32_t tmHeight = 0;  // tmAscent + tmDescent
  int32_t tmAscent = 0;
  int32_t tmDescent = 0;
};

struct TextExtent {
  int32_t cx = 0;  // the character's advance
  int32_t cy = 0;  // the font's height
};

class Font;

// The installed fonts, read once and shared by every font made from them (which keep them alive).
class FontLibrary {
 public:
  FontLibrary();
  ~FontLibrary();
  FontLibrary(const FontLibrary&) = delete;
  FontLibrary& operator=(const FontLibrary&) = delete;

  // A face that is not installed gives the closest installed one, a style the face lacks is
  // synthesised; null only when no font at all can be loaded.
  std::unique_ptr<Font> CreateFont(const LogFont& description);

  struct Impl;

 private:
  std::shared_ptr<Impl> m_impl;
};

class Font {
 public:
  // A font with a library of its own (reading the installed fonts takes a few milliseconds).
  static std::unique_ptr<Font> Create(const LogFont& description);
  ~Font();
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  const TextMetrics& Metrics() const;
  bool IsLeadByte(uint8_t byte) const;
  // code: the byte of a single-byte character, lead byte * 256 + trail byte of a double-byte one.
  TextExtent CharacterExtent(uint16_t code);
  // Left edge at x, baseline at y (device coordinates, rows from the top), in a COLORREF
  // 0x00BBGGRR, background left as it is; only pixels inside both the clip and the surface change.
  void DrawCharacter(Surface& surface, int32_t x, int32_t y, uint16_t code, uint32_t color,
                     const ClipRegion& clip);

  // What was found for the description: the family and the file it came from.
  std::string FamilyName() const;
  std::string FileName() const;

  struct Impl;

 private:
  friend class FontLibrary;
  explicit Font(std::unique_ptr<Impl> impl);
  std::unique_ptr<Impl> m_impl;
};

}  // namespace platform
