/*
 * Reads a bitmap header from raw bytes and works out the row size and colour table length that
 * locate the data after it.
 */
#include "platform/bitmap_info.h"

namespace platform {

namespace {

// Putting the value together byte by byte works at any alignment and on any host byte order.
uint32_t ReadU32(const uint8_t* p) {
  return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t ReadU16(const uint8_t* p) { return static_cast<uint16_t>(p[0] | p[1] << 8); }

}  // namespace

std::size_t DibRowBytes(int32_t width, uint16_t bitCount) {
  if (width <= 0 || bitCount == 0 || bitCount > 32) return 0;
  uint64_t bits = static_cast<uint64_t>(width) * bitCount;
  // Rounds up to whole 32-bit units: 5 pixels of 24 bits are 120 bits, (120 + 31) / 32 = 4 units,
  // 16 bytes.
  return static_cast<std::size_t>(((bits + 31) / 32) * 4);
}

int ReadBitmapInfoHeader(const uint8_t* bytes, std::size_t size, BitmapInfoHeader* header) {
  // On refusal the caller's header is left unchanged.
  if (bytes == nullptr || size < kBitmapInfoHeaderSize) return 0;
  header->biSize = ReadU32(bytes);
  header->biWidth = static_cast<int32_t>(ReadU32(bytes + 4));
  header->biHeight = static_cast<int32_t>(ReadU32(bytes + 8));
  header->biPlanes = ReadU16(bytes + 12);
  header->biBitCount = ReadU16(bytes + 14);
  header->biCompression = ReadU32(bytes + 16);
  header->biSizeImage = ReadU32(bytes + 20);
  header->biXPelsPerMeter = static_cast<int32_t>(ReadU32(bytes + 24));
  header->biYPelsPerMeter = static_cast<int32_t>(ReadU32(bytes + 28));
  header->biClrUsed = ReadU32(bytes + 32);
  header->biClrImportant = ReadU32(bytes + 36);
  return 1;
}

uint32_t ColorTableEntries(const BitmapInfoHeader& header) {
  // A stated count is passed on as it stands, without comparing it to the bit depth.
  if (header.biClrUsed != 0) return header.biClrUsed;
  if (header.biBitCount == 8) return 256;
  return 0;
}

}  // namespace platform
