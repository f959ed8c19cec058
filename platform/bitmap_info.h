#pragma once
// The header that describes a device-independent bitmap, and reading it from the bytes of a packed
// bitmap (header, colour table, pixels).

#include <cstddef>
#include <cstdint>

namespace platform {

inline constexpr uint32_t kBitmapInfoHeaderSize = 40;
inline constexpr uint32_t kUncompressedRgb = 0;  // biCompression of plain pixels

struct BitmapInfoHeader {
  uint32_t biSize = kBitmapInfoHeaderSize;
  int32_t biWidth = 0;
  int32_t biHeight = 0;  // positive: bottom-up rows; negative: top-down
  uint16_t biPlanes = 1;
  uint16_t biBitCount = 24;
  uint32_t biCompression = kUncompressedRgb;
  uint32_t biSizeImage = 0;
  int32_t biXPelsPerMeter = 0;
  int32_t biYPelsPerMeter = 0;
  uint32_t biClrUsed = 0;
  uint32_t biClrImportant = 0;
};

// A header and its colour table (4-byte blue, green, red, unused entries), as a bitmap is drawn.
struct BitmapInfo {
  BitmapInfoHeader bmiHeader;
  const uint8_t* bmiColors = nullptr;
  uint32_t colorCount = 0;
};

// Bytes of one row of pixels: rows are padded to a multiple of 4 bytes. 0 for a width or bit depth
// that cannot be stored.
std::size_t DibRowBytes(int32_t width, uint16_t bitCount);

// The 40 header bytes at the start of a packed bitmap, little-endian. 0 when fewer bytes are given.
int ReadBitmapInfoHeader(const uint8_t* bytes, std::size_t size, BitmapInfoHeader* header);

// Entries of the colour table that follows the header: biClrUsed, or the whole palette of an
// indexed bitmap that gives no count.
uint32_t ColorTableEntries(const BitmapInfoHeader& header);

}  // namespace platform
