/*
 * Fills, copies and stretches pixels into the surface selected in a device context. The operations
 * count rows from the top, clip the block in 64-bit arithmetic so that extreme coordinates cannot
 * overflow, and then turn row y into the stored row Height() - 1 - y. BitBlt passes fills on to
 * PatBlt. StretchDIBits describes each axis by an AxisMap and walks the visible destination,
 * looking up the source position for each row and column. A result of 0 means the request was
 * refused; a block that is clipped away completely still gives 1.
 */
#include "platform/blit.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "platform/surface.h"

namespace platform {

namespace {

// One axis of a stretch: destination position k (0 = the rectangle's first column or its top row)
// samples source position first + k * source / dest, counted from the far end when mirrored.
struct AxisMap {
  int64_t destFirst;  // device coordinate of k = 0
  int64_t destCount;
  int64_t sourceFirst;  // source coordinate of offset 0
  int64_t sourceCount;
  bool mirrored;

  // Both extents must be nonzero, since SourceOffset divides by destCount.
  static AxisMap Make(int dest, int destExtent, int source, int sourceExtent) {
    AxisMap m;
    m.destCount = std::llabs(static_cast<int64_t>(destExtent));
    // A negative extent runs back from dest and includes it: dest 10 with extent -4 starts at 7
    // and covers 7 to 10.
    m.destFirst = destExtent > 0 ? dest : int64_t(dest) + destExtent + 1;
    m.sourceCount = std::llabs(static_cast<int64_t>(sourceExtent));
    m.sourceFirst = sourceExtent > 0 ? source : int64_t(source) + sourceExtent + 1;
    // Two negative extents cancel out, so the axis is mirrored only when exactly one of them is
    // negative.
    m.mirrored = (destExtent < 0) != (sourceExtent < 0);
    return m;
  }

  int64_t SourceOffset(int64_t k) const {
    // Stretching 2 source pixels over 4 gives offsets 0, 0, 1, 1, or 1, 1, 0, 0 when mirrored. For
    // k below destCount the result stays below sourceCount.
    int64_t o = k * sourceCount / destCount;
    return mirrored ? sourceCount - 1 - o : o;
  }
};

// The ranges are half-open and must already be clipped to the surface, as nothing is checked here.
void FillRows(Surface& surface, int x0, int x1, int y0, int y1, uint8_t value) {
  for (int y = y0; y < y1; ++y) {
    uint8_t* row = surface.Row(surface.Height() - 1 - y);
    // One byte value fills all three channels, which is enough for black and white.
    std::memset(row + static_cast<std::size_t>(x0) * 3, value,
                static_cast<std::size_t>(x1 - x0) * 3);
  }
}

}  // namespace

int PatBlt(DeviceContext& dst, int x, int y, int width, int height, RasterOp rop) {
  Surface* surface = dst.SelectedSurface();
  if (surface == nullptr || rop == RasterOp::kSrcCopy) return 0;
  if (width <= 0 || height <= 0) return 1;
  int64_t x0 = std::max<int64_t>(x, 0),
          x1 = std::min<int64_t>(int64_t(x) + width, surface->Width());
  int64_t y0 = std::max<int64_t>(y, 0),
          y1 = std::min<int64_t>(int64_t(y) + height, surface->Height());
  // After clipping, the bounds lie within the surface, so narrowing them to int loses nothing.
  if (x0 < x1 && y0 < y1)
    FillRows(*surface, int(x0), int(x1), int(y0), int(y1), rop == RasterOp::kWhiteness ? 255 : 0);
  return 1;
}

int BitBlt(DeviceContext& dst, int x, int y, int width, int height, const DeviceContext& src,
           int srcX, int srcY, RasterOp rop) {
  if (rop != RasterOp::kSrcCopy) return PatBlt(dst, x, y, width, height, rop);
  Surface* to = dst.SelectedSurface();
  const Surface* from = src.SelectedSurface();
  if (to == nullptr || from == nullptr) return 0;
  if (width <= 0 || height <= 0) return 1;
  // Destination columns c need 0 <= c < to width and 0 <= srcX + (c - x) < from width.
  int64_t dx = int64_t(srcX) - x, dy = int64_t(srcY) - y;
  // With x = 0 and srcX = -3, dx is -3 and the copy starts at column 3, which reads source column
  // 0; columns 0 to 2 keep their pixels.
  int64_t x0 = std::max<int64_t>({x, 0, -dx});
  int64_t x1 = std::min<int64_t>({int64_t(x) + width, to->Width(), from->Width() - dx});
  int64_t y0 = std::max<int64_t>({y, 0, -dy});
  int64_t y1 = std::min<int64_t>({int64_t(y) + height, to->Height(), from->Height() - dy});
  if (x0 >= x1 || y0 >= y1) return 1;
  std::size_t bytes = static_cast<std::size_t>(x1 - x0) * 3;
  for (int64_t row = y0; row < y1; ++row) {
    // The destination row and the source row are each flipped by the height of their own surface,
    // as the two may differ in size.
    uint8_t* out = to->Row(int(to->Height() - 1 - row)) + x0 * 3;
    const uint8_t* in = from->Row(int(from->Height() - 1 - (row + dy))) + (x0 + dx) * 3;
    std::memmove(out, in, bytes);  // the two may be the same surface
  }
  return 1;
}

int StretchDIBits(DeviceContext& dst, int destX, int destY, int destWidth, int destHeight, int srcX,
                  int srcY, int srcWidth, int srcHeight, const void* bits, std::size_t bitsSize,
                  const BitmapInfo& info) {
  Surface* to = dst.SelectedSurface();
  const BitmapInfoHeader& h = info.bmiHeader;
  if (to == nullptr || bits == nullptr) return 0;
  if (h.biPlanes != 1 || h.biCompression != kUncompressedRgb) return 0;
  if (h.biBitCount != 8 && h.biBitCount != 24) return 0;
  if (h.biWidth <= 0 || h.biHeight == 0 || h.biHeight == INT32_MIN) return 0;
  const std::size_t rowBytes = DibRowBytes(h.biWidth, h.biBitCount);
  const int64_t sourceRows = std::llabs(static_cast<int64_t>(h.biHeight));
  // Counting the whole rows in the buffer by division avoids a product that could overflow. A 5 x
  // 3 bitmap of 24 bits needs 48 bytes; with 47 the division gives 2 rows and the call is refused.
  if (rowBytes == 0 || bitsSize / rowBytes < static_cast<std::size_t>(sourceRows)) return 0;
  // This must come before the axis maps are used, because a zero destination extent would divide
  // by zero.
  if (destWidth == 0 || destHeight == 0 || srcWidth == 0 || srcHeight == 0) return 0;

  const bool bottomUp = h.biHeight > 0;
  const auto* pixels = static_cast<const uint8_t*>(bits);
  const AxisMap cols = AxisMap::Make(destX, destWidth, srcX, srcWidth);
  const AxisMap rows = AxisMap::Make(destY, destHeight, srcY, srcHeight);

  // The destination range that lies on the surface.
  const int64_t k0 = std::max<int64_t>(0, -cols.destFirst);
  const int64_t k1 = std::min<int64_t>(cols.destCount, to->Width() - cols.destFirst);
  const int64_t r0 = std::max<int64_t>(0, -rows.destFirst);
  const int64_t r1 = std::min<int64_t>(rows.destCount, to->Height() - rows.destFirst);
  if (k0 >= k1 || r0 >= r1) return 1;

  // When columns map one to one, a whole run can be copied at once. Rows still go through their
  // own map, so a picture stretched or mirrored only vertically takes this path too.
  const bool oneToOne = !cols.mirrored && cols.sourceCount == cols.destCount && h.biBitCount == 24;
  for (int64_t r = r0; r < r1; ++r) {
    // Offset from the source rectangle's top row, then the row as stored.
    int64_t o = rows.SourceOffset(r);
    // In a bottom-up bitmap the top row of the source rectangle is stored last. For StretchSurface
    // drawing rows 0 to 29 of a surface 100 high, sourceFirst is 70 and sourceCount 30, so offset
    // 0 reads stored row 99.
    int64_t stored = bottomUp ? rows.sourceFirst + rows.sourceCount - 1 - o : rows.sourceFirst + o;
    // A source rectangle may reach beyond the bitmap; destination rows that would sample outside
    // it keep what they show.
    if (stored < 0 || stored >= sourceRows) continue;
    const uint8_t* in = pixels + static_cast<std::size_t>(stored) * rowBytes;
    uint8_t* out = to->Row(int(to->Height() - 1 - (rows.destFirst + r)));

    if (oneToOne) {
      // Here the source offset equals k, so the run is cut to the columns the bitmap has: with
      // sourceFirst = -2 it starts at 2.
      int64_t a = std::max(k0, -cols.sourceFirst);
      int64_t b = std::min<int64_t>(k1, h.biWidth - cols.sourceFirst);
      if (a < b)
        std::memcpy(out + (cols.destFirst + a) * 3, in + (cols.sourceFirst + a) * 3,
                    static_cast<std::size_t>(b - a) * 3);
      continue;
    }
    for (int64_t k = k0; k < k1; ++k) {
      int64_t column = cols.sourceFirst + cols.SourceOffset(k);
      // The same rule as for rows: a column outside the bitmap leaves its destination pixel alone.
      if (column < 0 || column >= h.biWidth) continue;
      uint8_t* px = out + (cols.destFirst + k) * 3;
      if (h.biBitCount == 24) {
        const uint8_t* s = in + column * 3;
        px[0] = s[0];
        px[1] = s[1];
        px[2] = s[2];
      } else {
        uint32_t index = in[column];
        // The index comes from the pixel data, so it is checked against the table's length before
        // an entry is read.
        if (info.bmiColors != nullptr && index < info.colorCount) {
          const uint8_t* entry = info.bmiColors + index * 4;
          px[0] = entry[0];
          px[1] = entry[1];
          px[2] = entry[2];
        } else {
          px[0] = px[1] = px[2] = 0;
        }
      }
    }
  }
  return 1;
}

}  // namespace platform
