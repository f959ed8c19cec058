/*
 * Sizes and zeroes a bitmap's padded rows.
 */
#include "platform/surface.h"

namespace platform {

// Width 5 needs 15 bytes, so its stride is 16.
Surface::Surface(int width, int height)
    : m_width(width),
      m_height(height),
      m_stride(StrideFor(width)),
      m_pixels(static_cast<std::size_t>(StrideFor(width)) * static_cast<std::size_t>(height), 0) {}

}  // namespace platform
