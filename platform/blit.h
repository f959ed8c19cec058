#pragma once
// Moving pixels between device contexts: block copies, fills and stretched drawing of
// device-independent bitmaps. Coordinates are device coordinates (rows from the top); every
// operation clips to the surfaces involved and leaves pixels outside them alone.

#include <cstddef>

#include "platform/bitmap_info.h"
#include "platform/device_context.h"

namespace platform {

enum class RasterOp {
  kSrcCopy,    // the source pixels
  kBlackness,  // black, the source is not read
  kWhiteness,  // white, the source is not read
};

// Copies the w x h block at (srcX, srcY) of src to (x, y) of dst. 0 when dst (or, for a copy, src)
// has no surface selected; a block of non-positive size copies nothing.
int BitBlt(DeviceContext& dst, int x, int y, int width, int height, const DeviceContext& src,
           int srcX, int srcY, RasterOp rop);

// Fills a block with black or white; kSrcCopy is refused with 0.
int PatBlt(DeviceContext& dst, int x, int y, int width, int height, RasterOp rop);

// Draws the source rectangle of a bitmap into the destination rectangle, sampling the nearest
// source pixel (colour-on-colour stretching). The source rectangle counts rows from the bottom of a
// bottom-up bitmap (positive biHeight), from the top of a top-down one. A negative width or height
// mirrors: a rectangle of width -w at x covers x - w + 1 to x. Uncompressed 8-bit (through the
// colour table; indices past its end are black) and 24-bit bitmaps are drawn; anything else, or
// pixels shorter than the header says, draws nothing and gives 0.
int StretchDIBits(DeviceContext& dst, int destX, int destY, int destWidth, int destHeight, int srcX,
                  int srcY, int srcWidth, int srcHeight, const void* bits, std::size_t bitsSize,
                  const BitmapInfo& info);

}  // namespace platform
