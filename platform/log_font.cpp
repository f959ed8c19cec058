/*
 * Converts a LogFont to and from its stored bytes, field by field, so neither struct padding nor
 * the host's byte order matters. Five 32-bit integers fill offsets 0 to 19, eight single bytes 20
 * to 27, and the face name the 32 bytes from 28; Bytes and ReadLogFont must keep the same offsets.
 */
#include "platform/log_font.h"

#include <cstring>

namespace platform {

namespace {

// Negative heights survive the trip: F4 FF FF FF becomes 0xFFFFFFF4, which is -12.
int32_t Int32At(const uint8_t* p) {
  return static_cast<int32_t>(uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 |
                              uint32_t(p[3]) << 24);
}

void PutInt32(uint8_t* p, int32_t value) {
  uint32_t bits = static_cast<uint32_t>(value);
  for (int i = 0; i < 4; ++i) p[i] = static_cast<uint8_t>(bits >> (8 * i));
}

}  // namespace

std::string LogFont::Face() const {
  std::size_t length = 0;
  while (length < faceName.size() && faceName[length] != '\0') ++length;
  return std::string(faceName.data(), length);
}

std::array<uint8_t, kLogFontSize> LogFont::Bytes() const {
  std::array<uint8_t, kLogFontSize> bytes{};
  PutInt32(&bytes[0], height);
  PutInt32(&bytes[4], width);
  PutInt32(&bytes[8], escapement);
  PutInt32(&bytes[12], orientation);
  PutInt32(&bytes[16], weight);
  const uint8_t flags[8] = {italic,       underline,     strikeOut, charSet,
                            outPrecision, clipPrecision, quality,   pitchAndFamily};
  std::memcpy(&bytes[20], flags, 8);
  // Copies the whole field, including what follows the terminator, so fonts with the same Face can
  // still differ in Bytes.
  std::memcpy(&bytes[28], faceName.data(), faceName.size());
  return bytes;
}

// The caller provides at least kLogFontSize readable bytes.
LogFont ReadLogFont(const uint8_t* bytes) {
  LogFont font;
  font.height = Int32At(bytes);
  font.width = Int32At(bytes + 4);
  font.escapement = Int32At(bytes + 8);
  font.orientation = Int32At(bytes + 12);
  font.weight = Int32At(bytes + 16);
  font.italic = bytes[20];
  font.underline = bytes[21];
  font.strikeOut = bytes[22];
  font.charSet = bytes[23];
  font.outPrecision = bytes[24];
  font.clipPrecision = bytes[25];
  font.quality = bytes[26];
  font.pitchAndFamily = bytes[27];
  std::memcpy(font.faceName.data(), bytes + 28, font.faceName.size());
  return font;
}

}  // namespace platform
