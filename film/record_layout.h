#pragma once
// Where each field lies in the stored item record ("FILMITEM") and caption record ("TEXT"), and
// the little-endian and fixed-field string forms they use.

#include <cstddef>
#include <cstdint>
#include <string>

namespace film_record {

inline constexpr std::size_t kItemSize = 1328;
inline constexpr std::size_t kMediaPath = 0;
inline constexpr std::size_t kMediaPathSize = 256;
inline constexpr std::size_t kMediaDir = 256;
inline constexpr std::size_t kPreviewPath = 516;
inline constexpr std::size_t kPosterPath = 776;
inline constexpr std::size_t kSoundPath = 1036;
inline constexpr std::size_t kPathFieldSize = 260;  // every path field but the first
inline constexpr std::size_t kWidth = 1296;
inline constexpr std::size_t kHeight = 1300;
inline constexpr std::size_t kDuration = 1304;
inline constexpr std::size_t kTransitionId = 1308;
inline constexpr std::size_t kTransitionSteps = 1312;
inline constexpr std::size_t kIndex = 1316;
inline constexpr std::size_t kKind = 1320;
inline constexpr std::size_t kSoundMode = 1324;

inline constexpr std::size_t kCaptionSize = 356;
inline constexpr std::size_t kCaptionNumber = 0;
inline constexpr std::size_t kCaptionEffectId = 4;
inline constexpr std::size_t kCaptionText = 8;
inline constexpr std::size_t kCaptionTextSize = 256;
inline constexpr std::size_t kCaptionLayout = 264;

inline std::int32_t ReadInt32(const unsigned char* at) {
  std::uint32_t value = static_cast<std::uint32_t>(at[0]) | static_cast<std::uint32_t>(at[1]) << 8 |
                        static_cast<std::uint32_t>(at[2]) << 16 |
                        static_cast<std::uint32_t>(at[3]) << 24;
  return static_cast<std::int32_t>(value);
}

inline void WriteInt32(unsigned char* at, std::int32_t value) {
  std::uint32_t bits = static_cast<std::uint32_t>(value);
  for (int i = 0; i < 4; ++i) at[i] = static_cast<unsigned char>(bits >> (8 * i));
}

// The string up to its terminator; a field without one ends at the field's end.
inline std::string ReadString(const unsigned char* field, std::size_t size) {
  std::size_t length = 0;
  while (length < size && field[length] != 0) ++length;
  return std::string(reinterpret_cast<const char*>(field), length);
}

// False when the string does not fit the field with its terminator (or holds a NUL).
inline bool WriteString(unsigned char* field, std::size_t size, const std::string& text) {
  if (text.size() >= size || text.find('\0') != std::string::npos) return false;
  for (std::size_t i = 0; i < size; ++i)
    field[i] = i < text.size() ? static_cast<unsigned char>(text[i]) : 0;
  return true;
}

}  // namespace film_record
