#pragma once
// The description of a font as films store it: the 60 bytes of a LOGFONTA, little-endian.

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

namespace platform {

inline constexpr std::size_t kLogFontSize = 60;

// Character sets of the font description; each chooses the code page of the text's bytes.
inline constexpr uint8_t kAnsiCharSet = 0;
inline constexpr uint8_t kShiftJisCharSet = 128;
inline constexpr uint8_t kHangulCharSet = 129;
inline constexpr uint8_t kGb2312CharSet = 134;
inline constexpr uint8_t kBig5CharSet = 136;
inline constexpr uint8_t kGreekCharSet = 161;

inline constexpr uint8_t kNonAntialiasedQuality = 3;

struct LogFont {
  int32_t height = 0;  // < 0 character height, > 0 cell height, 0 the default size
  int32_t width = 0;
  int32_t escapement = 0;
  int32_t orientation = 0;
  int32_t weight = 0;  // 0 normal, 100 to 900
  uint8_t italic = 0;
  uint8_t underline = 0;
  uint8_t strikeOut = 0;
  uint8_t charSet = 0;
  uint8_t outPrecision = 0;
  uint8_t clipPrecision = 0;
  uint8_t quality = 0;
  uint8_t pitchAndFamily = 0;
  std::array<char, 32> faceName{};  // not always terminated

  // The face name up to its terminator or the end of the field.
  std::string Face() const;
  // The 60 stored bytes: fonts with equal bytes draw alike.
  std::array<uint8_t, kLogFontSize> Bytes() const;
};

LogFont ReadLogFont(const uint8_t* bytes);

}  // namespace platform
