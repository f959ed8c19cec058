#include "platform/dib_section.h"

#include <new>

namespace platform {

std::unique_ptr<Surface> CreateCompatibleBitmap(int width, int height) {
  // Keep a bitmap's byte count well inside what every index type in the pixel code can hold.
  constexpr long long kMaxBytes = 1LL << 30;
  if (width <= 0 || height <= 0) return nullptr;
  if (static_cast<long long>(Surface::StrideFor(width)) * height > kMaxBytes) return nullptr;
  try {
    return std::make_unique<Surface>(width, height);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

std::unique_ptr<Surface> CreateDibSection(const BitmapInfoHeader& header) {
  if (header.biBitCount != 24 || header.biPlanes != 1 || header.biCompression != kUncompressedRgb)
    return nullptr;
  return CreateCompatibleBitmap(header.biWidth, header.biHeight);
}

}  // namespace platform
