/*
 * Turns decoded luma and chroma planes into a 24-bit bottom-up bitmap and hands copies of it out.
 * BuildFromPlanes checks the planes, puts the total size in m_dwSize, has AllocateBlock fetch a
 * block of that size, writes the headers and then converts row by row along one of three paths.
 * The size must be set first, since AllocateBlock takes it from m_dwSize. The read methods take
 * width, height and bits offset back out of the header bytes, so those bytes are the record of the
 * picture.
 */
#include "image/dib.h"

#include <cstring>
#include <memory>
#include <new>

#include "image/colour_convert.h"
#include "image/image_kernels.h"

namespace {

constexpr uint32_t kFileHeaderSize = 14;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kSpareBytes = 1024;

// Stores the low byte first, one byte at a time, because the file header has 32-bit fields at
// offsets 2 and 10 that are not 4-byte aligned.
void Put16(uint8_t* at, uint32_t value) {
  at[0] = static_cast<uint8_t>(value);
  at[1] = static_cast<uint8_t>(value >> 8);
}
void Put32(uint8_t* at, uint32_t value) {
  for (int i = 0; i < 4; ++i) at[i] = static_cast<uint8_t>(value >> (8 * i));
}
uint32_t Get32(const uint8_t* at) {
  return static_cast<uint32_t>(at[0]) | static_cast<uint32_t>(at[1]) << 8 |
         static_cast<uint32_t>(at[2]) << 16 | static_cast<uint32_t>(at[3]) << 24;
}

// Factors 1, 2 and 4 give 0, 1 and 2, the shift that replaces the division x / h0.
int Log2(int factor) { return factor >= 4 ? 2 : factor >= 2 ? 1 : 0; }

}  // namespace

// Leaves m_bOutOfMemory alone, so the failure paths can clear the bitmap and still report why.
void CDib::Clear() {
  m_pMemory.reset();
  m_dwSize = 0;
  m_wBitCount = 0;
  m_pFileHeader = m_pInfoHeader = m_pBitmapInfo = m_pBits = nullptr;
}

int CDib::AllocateMemory(int grow) { return AllocateBlock(grow, true); }

int CDib::AllocateBlock(int grow, bool zeroed) {
  uint8_t* block = nullptr;
  if (grow && m_pMemory) {
    // The old size is remembered in the file header, if one was written.
    uint32_t old_size = m_pFileHeader ? Get32(m_pFileHeader + 2) : 0;
    // The copy is bounded by both blocks: the old one's size and the new m_dwSize.
    std::size_t kept = LargeBlockSize(m_pMemory.get());
    if (kept > m_dwSize) kept = m_dwSize;
    block = AllocateLargeBlock(m_dwSize ? m_dwSize : 1, true);
    if (block) {
      std::memcpy(block, m_pMemory.get(), kept);
      // The old block can be larger than the bitmap it held. With a recorded size of 1000, a block
      // of 4096 and a new size of 5000, bytes 1000 to 4095 are zeroed after the copy.
      if (m_dwSize > old_size && old_size < kept) std::memset(block + old_size, 0, kept - old_size);
    }
  } else {
    // Freeing first means the old and new blocks need not exist side by side.
    m_pMemory.reset();
    block = AllocateLargeBlock(m_dwSize ? m_dwSize : 1, zeroed);
  }
  // A failed grow loses the old bitmap as well, as Clear releases it.
  if (!block) {
    Clear();
    m_bOutOfMemory = true;
    return 0;
  }
  m_bOutOfMemory = false;
  // When growing, the old block is freed here, after its bytes have been copied.
  m_pMemory.reset(block);
  m_pFileHeader = block;
  m_pInfoHeader = block + kFileHeaderSize;
  m_pBitmapInfo = m_pInfoHeader;
  return 1;
}

// Rounds up throughout: a 10 by 5 picture with factors 2 and 2 needs 16 luma bytes per row, 8
// chroma bytes per row and 3 chroma rows. The 64-bit sums keep widths near the int limit from
// overflowing.
int CDib::PlanesCoverPicture(const PlaneView& luma, const PlaneView& cb, const PlaneView& cr,
                             int h0, int v0, int width, int height) {
  if (width < 0 || height < 0 || h0 <= 0 || v0 <= 0) return 0;
  const int64_t bitmap_width = (static_cast<int64_t>(width) + 7) / 8 * 8;
  const int64_t chroma_width = (bitmap_width + h0 - 1) / h0;
  const int64_t chroma_rows = (static_cast<int64_t>(height) + v0 - 1) / v0;
  if (luma.stride < bitmap_width || luma.rows < height || cb.stride < chroma_width ||
      cb.rows < chroma_rows || cr.stride < chroma_width || cr.rows < chroma_rows) {
    return 0;
  }
  // A picture of height 0 reads no samples, so null planes pass.
  if (height > 0 && (!luma.data || !cb.data || !cr.data)) return 0;
  return 1;
}

int CDib::BuildFromPlanes(const PlaneView& luma, const PlaneView& cb, const PlaneView& cr, int h0,
                          int v0, int width, int height) {
  m_bOutOfMemory = false;
  // Clear runs only after this check, so planes that do not fit leave the earlier bitmap in place,
  // with the memory flag off.
  if (!PlanesCoverPicture(luma, cb, cr, h0, v0, width, height)) return 0;
  const int64_t bitmap_width = (static_cast<int64_t>(width) + 7) / 8 * 8;
  // Bitmap rows take a multiple of 4 bytes: a width of 10 becomes 16 pixels, or 48 bytes.
  const int64_t row_size = (bitmap_width * 3 + 3) / 4 * 4;
  const int64_t chroma_width = (bitmap_width + h0 - 1) / h0;
  Clear();
  // An 8 by 8 picture takes 192 + 14 + 40 + 1024 = 1270 bytes. The sum is 64-bit so that an
  // oversized picture is caught below, not wrapped to a small block.
  const uint64_t block_size = static_cast<uint64_t>(row_size) * static_cast<uint64_t>(height) +
                              kFileHeaderSize + kInfoHeaderSize + kSpareBytes;
  if (block_size > 0xFFFFFFFFull) {
    // A size beyond 32 bits is memory that cannot be had.
    m_bOutOfMemory = true;
    return 0;
  }
  m_dwSize = static_cast<uint32_t>(block_size);
  // Every pixel byte is written below; only the headers, row padding and spare bytes need zeros.
  if (!AllocateBlock(0, false)) return 0;
  // The block came unzeroed, and header fields that no Put call below sets must read as 0.
  std::memset(m_pMemory.get(), 0, kFileHeaderSize + kInfoHeaderSize);
  std::memset(m_pMemory.get() + m_dwSize - kSpareBytes, 0, kSpareBytes);
  const std::size_t padding = static_cast<std::size_t>(row_size - bitmap_width * 3);
  if (padding) {
    uint8_t* bits = m_pMemory.get() + kFileHeaderSize + kInfoHeaderSize;
    for (int y = 0; y < height; ++y) {
      std::memset(bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_size) +
                      static_cast<std::size_t>(bitmap_width) * 3,
                  0, padding);
    }
  }

  uint8_t* file = m_pFileHeader;
  file[0] = 'B';
  file[1] = 'M';
  Put32(file + 2, m_dwSize);
  Put32(file + 10, kFileHeaderSize + kInfoHeaderSize);
  uint8_t* info = m_pInfoHeader;
  Put32(info + 0, kInfoHeaderSize);
  Put32(info + 4, static_cast<uint32_t>(bitmap_width));
  // A positive height marks the rows as stored bottom-up, which the row arithmetic below follows.
  Put32(info + 8, static_cast<uint32_t>(height));
  Put16(info + 12, 1);
  Put16(info + 14, 24);
  // The image size counts the spare bytes too: 1270 - 54 = 1216 for 8 by 8, of which 192 are
  // pixels.
  Put32(info + 20, m_dwSize - 54);
  m_wBitCount = 24;
  m_pBits = m_pMemory.get() + Get32(file + 10);

  const int w = static_cast<int>(bitmap_width);
  const ImageKernels& kernels = GetImageKernels();
  // Without a row kernel each pixel goes through ConvertPixelExact.
  if (!kernels.assemble) {
    for (int y = 0; y < height; ++y) {
      // Picture row 0 lands in the last stored row.
      uint8_t* out =
          m_pBits + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(row_size);
      const uint8_t* luma_row =
          luma.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(luma.stride);
      // With v0 = 2, luma rows 0 and 1 both read chroma row 0. Cb and Cr have separate offsets
      // because their strides may differ.
      std::size_t chroma_offset =
          static_cast<std::size_t>(y / v0) * static_cast<std::size_t>(cb.stride);
      std::size_t cr_offset =
          static_cast<std::size_t>(y / v0) * static_cast<std::size_t>(cr.stride);
      for (int x = 0; x < w; ++x) {
        ConvertPixelExact(luma_row[x], cb.data[chroma_offset + x / h0], cr.data[cr_offset + x / h0],
                          out + 3 * x);
      }
    }
    return 1;
  }

  if (h0 == 1 && v0 == 1 && kernels.convert444) {
    // Room for one entry per column. If this small buffer cannot be had, the build does not fail
    // but goes on to the converter path below.
    std::unique_ptr<int[]> irregular(new (std::nothrow) int[static_cast<std::size_t>(w)]);
    if (irregular) {
      for (int y = 0; y < height; ++y) {
        uint8_t* out =
            m_pBits + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(row_size);
        const uint8_t* luma_row =
            luma.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(luma.stride);
        const uint8_t* cb_row =
            cb.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(cb.stride);
        const uint8_t* cr_row =
            cr.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(cr.stride);
        int count = kernels.convert444(luma_row, cb_row, cr_row, w, out, irregular.get());
        // The kernel lists the columns it leaves to the exact formula; these overwrite what is in
        // the output row.
        for (int k = 0; k < count; ++k) {
          int x = irregular[static_cast<std::size_t>(k)];
          ConvertPixelExact(luma_row[x], cb_row[x], cr_row[x], out + 3 * x);
        }
      }
      return 1;
    }
  }

  ColourRowConverter converter(kernels.assemble, kernels.prepare);
  const int h_shift = Log2(h0);
  for (int y = 0; y < height; ++y) {
    // Chroma is prepared once per v0 luma rows, and Convert reuses it until the next call. Row 0
    // always prepares, so Convert never runs before Prepare.
    if (y % v0 == 0) {
      std::size_t chroma_row = static_cast<std::size_t>(y / v0);
      converter.Prepare(cb.data + chroma_row * static_cast<std::size_t>(cb.stride),
                        cr.data + chroma_row * static_cast<std::size_t>(cr.stride),
                        static_cast<int>(chroma_width));
    }
    uint8_t* out =
        m_pBits + static_cast<std::size_t>(height - 1 - y) * static_cast<std::size_t>(row_size);
    converter.Convert(
        luma.data + static_cast<std::size_t>(y) * static_cast<std::size_t>(luma.stride), h_shift, w,
        out);
  }
  return 1;
}

const uint8_t* CDib::GetBits() const {
  if (!m_pMemory) return nullptr;
  return m_pMemory.get() + Get32(m_pFileHeader + 10);
}

// After BuildFromPlanes this is the rounded width: 16 for a picture 10 wide.
int CDib::GetWidth() const { return m_pMemory ? static_cast<int>(Get32(m_pInfoHeader + 4)) : 0; }
int CDib::GetHeight() const { return m_pMemory ? static_cast<int>(Get32(m_pInfoHeader + 8)) : 0; }

std::unique_ptr<platform::Surface> CDib::MakeBitmap() const {
  int width = GetWidth();
  int height = GetHeight();
  if (!m_pMemory || width <= 0 || height <= 0) return nullptr;
  auto surface = std::make_unique<platform::Surface>(width, height);
  // Must match the row size that BuildFromPlanes used, or the rows would shear.
  const int row_size = (width * 3 + 3) & ~3;
  const uint8_t* bits = GetBits();
  // Stored row y goes to surface row y, with no vertical flip here.
  for (int y = 0; y < height; ++y) {
    std::memcpy(surface->Row(y),
                bits + static_cast<std::size_t>(y) * static_cast<std::size_t>(row_size),
                static_cast<std::size_t>(width) * 3);
  }
  return surface;
}

// Starts at the info header, leaving out the 14-byte file header.
std::vector<uint8_t> CDib::CopyPackedDib() const {
  if (!m_pMemory || m_dwSize < kFileHeaderSize) return {};
  std::vector<uint8_t> packed;
  try {
    packed.assign(m_pInfoHeader, m_pMemory.get() + m_dwSize);
  } catch (const std::bad_alloc&) {
    return {};
  }
  return packed;
}
