#pragma once
// The 92-byte layout block of a caption: where the caption stands, its font (a Windows LOGFONTA)
// and how its lines are set. The block travels byte for byte between the stored record and the
// caption code; these are its field offsets and accessors.

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>

inline constexpr std::size_t kCaptionLayoutSize = 92;
using CaptionLayoutBlock = std::array<unsigned char, kCaptionLayoutSize>;

namespace caption_layout {

inline constexpr std::size_t kX = 0;
inline constexpr std::size_t kY = 4;
inline constexpr std::size_t kLogFont = 8;
inline constexpr std::size_t kLogFontSize = 60;
inline constexpr std::size_t kTextColor = 68;    // COLORREF: 0x00BBGGRR
inline constexpr std::size_t kLineSpacing = 72;  // percent of the font's height
inline constexpr std::size_t kAlign = 76;        // 0 left, 2 right, anything else centred
inline constexpr std::size_t kShadow = 80;       // non-zero: black shadow
inline constexpr std::size_t kBlockWidth = 84;   // written by the layout each time it is shown
inline constexpr std::size_t kBlockHeight = 88;

// Offsets inside the LOGFONTA, relative to kLogFont.
inline constexpr std::size_t kFontHeight = 0;
inline constexpr std::size_t kFontWidth = 4;
inline constexpr std::size_t kFontEscapement = 8;
inline constexpr std::size_t kFontOrientation = 12;
inline constexpr std::size_t kFontWeight = 16;
inline constexpr std::size_t kFontItalic = 20;
inline constexpr std::size_t kFontUnderline = 21;
inline constexpr std::size_t kFontStrikeOut = 22;
inline constexpr std::size_t kFontCharSet = 23;
inline constexpr std::size_t kFontOutPrecision = 24;
inline constexpr std::size_t kFontClipPrecision = 25;
inline constexpr std::size_t kFontQuality = 26;
inline constexpr std::size_t kFontPitchAndFamily = 27;
inline constexpr std::size_t kFontFaceName = 28;
inline constexpr std::size_t kFontFaceNameSize = 32;

inline constexpr int kAlignLeft = 0;
inline constexpr int kAlignCenter = 1;
inline constexpr int kAlignRight = 2;

inline std::int32_t GetInt32(const CaptionLayoutBlock& block, std::size_t offset) {
  std::uint32_t value = static_cast<std::uint32_t>(block[offset]) |
                        static_cast<std::uint32_t>(block[offset + 1]) << 8 |
                        static_cast<std::uint32_t>(block[offset + 2]) << 16 |
                        static_cast<std::uint32_t>(block[offset + 3]) << 24;
  return static_cast<std::int32_t>(value);
}

inline void SetInt32(CaptionLayoutBlock& block, std::size_t offset, std::int32_t value) {
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) block[offset + i] = static_cast<unsigned char>(bits >> (8 * i));
}

inline std::int32_t GetFontInt32(const CaptionLayoutBlock& block, std::size_t fontOffset) {
  return GetInt32(block, kLogFont + fontOffset);
}
inline void SetFontInt32(CaptionLayoutBlock& block, std::size_t fontOffset, std::int32_t value) {
  SetInt32(block, kLogFont + fontOffset, value);
}
inline unsigned char GetFontByte(const CaptionLayoutBlock& block, std::size_t fontOffset) {
  return block[kLogFont + fontOffset];
}
inline void SetFontByte(CaptionLayoutBlock& block, std::size_t fontOffset, unsigned char value) {
  block[kLogFont + fontOffset] = value;
}

// The face name up to its terminator (or the whole field when it has none).
inline std::string GetFaceName(const CaptionLayoutBlock& block) {
  const char* face = reinterpret_cast<const char*>(block.data() + kLogFont + kFontFaceName);
  std::size_t length = 0;
  while (length < kFontFaceNameSize && face[length] != '\0') ++length;
  return std::string(face, length);
}

// False when the name does not fit the field with its terminator.
inline bool SetFaceName(CaptionLayoutBlock& block, const std::string& face) {
  if (face.size() >= kFontFaceNameSize) return false;
  unsigned char* field = block.data() + kLogFont + kFontFaceName;
  std::memset(field, 0, kFontFaceNameSize);
  std::memcpy(field, face.data(), face.size());
  return true;
}

}  // namespace caption_layout
