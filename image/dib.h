#pragma once
// A 24-bit bottom-up bitmap held as a complete bitmap file image (file header, info header,
// bits, 1024 spare bytes) in one owned block.

#include <cstdint>
#include <cstdlib>
#include <memory>
#include <vector>

#include "image/large_block.h"
#include "platform/surface.h"

// One decoded sample plane: `rows` lines of `stride` bytes.
struct PlaneView {
  const uint8_t* data = nullptr;
  int stride = 0;
  int rows = 0;
};

// The text the player shows in a message box when a bitmap's memory cannot be had.
inline constexpr const char* kDibMemoryMessage = "Unable to allocate DIB memory";

class CDib {
 public:
  CDib() = default;
  virtual ~CDib() = default;
  CDib(const CDib&) = delete;
  CDib& operator=(const CDib&) = delete;

  // Allocates (or, with `grow`, resizes) the block to the size in m_dwSize, zero-filled.
  int AllocateMemory(int grow);

  // Converts the Y, Cb and Cr planes into a new bitmap of the picture's size rounded up to a
  // multiple of 8 wide. 0 when the memory cannot be had or the planes do not cover the picture.
  int BuildFromPlanes(const PlaneView& luma, const PlaneView& cb, const PlaneView& cr, int h0,
                      int v0, int width, int height);

  // 1 when the planes reach over the whole bitmap for these factors (odd layouts do not).
  static int PlanesCoverPicture(const PlaneView& luma, const PlaneView& cb, const PlaneView& cr,
                                int h0, int v0, int width, int height);

  // A copy in the window's pixel format; null without a picture.
  std::unique_ptr<platform::Surface> MakeBitmap() const;
  // Info header, colour table if any, bits and spare bytes; empty without a picture.
  std::vector<uint8_t> CopyPackedDib() const;

  // True when the last allocation or build failed for want of memory (the caller shows
  // kDibMemoryMessage).
  bool IsOutOfMemory() const { return m_bOutOfMemory; }

  const uint8_t* GetData() const { return m_pMemory.get(); }
  uint32_t GetSize() const { return m_dwSize; }
  int GetBitsPerPixel() const { return static_cast<int>(m_wBitCount); }
  const uint8_t* GetBits() const;
  int GetWidth() const;
  int GetHeight() const;

 private:
  void Clear();
  int AllocateBlock(int grow, bool zeroed);

  std::unique_ptr<uint8_t, FreeLargeBlockDeleter> m_pMemory;
  uint32_t m_dwSize = 0;
  uint32_t m_wBitCount = 0;
  uint8_t* m_pFileHeader = nullptr;
  uint8_t* m_pInfoHeader = nullptr;
  uint8_t* m_pBitmapInfo = nullptr;
  uint8_t* m_pBits = nullptr;
  bool m_bOutOfMemory = false;
};
