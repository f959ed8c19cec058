#pragma once
// Bitmaps whose pixels the program addresses directly. Every bitmap is a Surface: a DIB section is
// one described by a 24-bit header, a bitmap compatible with a device has the device's own format,
// which is the same 24-bit layout. A failed allocation gives null, never an exception.

#include <memory>

#include "platform/bitmap_info.h"
#include "platform/surface.h"

namespace platform {

// Null unless the header asks for an uncompressed 24-bit bottom-up bitmap of positive size whose
// pixels could be allocated.
std::unique_ptr<Surface> CreateDibSection(const BitmapInfoHeader& header);

// A bitmap of the device's format (black). Null for a non-positive size or when out of memory.
std::unique_ptr<Surface> CreateCompatibleBitmap(int width, int height);

}  // namespace platform
