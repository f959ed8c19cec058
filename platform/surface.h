#pragma once
// A 24-bit blue-green-red pixel buffer, bottom-up: the first row in memory is the bottom row of
// the image. Rows are padded to a multiple of 4 bytes. This is the pixel format of every bitmap
// the program draws: DIB sections, device-dependent bitmaps and the window's backing surface.

#include <cstddef>
#include <cstdint>
#include <vector>

namespace platform {

class Surface {
 public:
  Surface() = default;
  // Pixels start black (all zero). Width and height must be positive.
  Surface(int width, int height);

  static int StrideFor(int width) { return (width * 3 + 3) & ~3; }

  int Width() const { return m_width; }
  int Height() const { return m_height; }
  int Stride() const { return m_stride; }
  std::size_t SizeBytes() const { return m_pixels.size(); }
  bool Empty() const { return m_pixels.empty(); }

  uint8_t* Bits() { return m_pixels.data(); }
  const uint8_t* Bits() const { return m_pixels.data(); }
  // Row y counted from the bottom of the image.
  uint8_t* Row(int y) { return m_pixels.data() + static_cast<std::size_t>(y) * m_stride; }
  const uint8_t* Row(int y) const {
    return m_pixels.data() + static_cast<std::size_t>(y) * m_stride;
  }

 private:
  int m_width = 0;
  int m_height = 0;
  int m_stride = 0;
  std::vector<uint8_t> m_pixels;
};

}  // namespace platform
