#pragma once
// Painting a colour onto a 24-bit surface through a coverage mask (a rasterised glyph) or over a
// rectangle (a glyph's underline), limited to a clip region and the surface.

#include <cstdint>

#include "platform/clip_region.h"
#include "platform/surface.h"

namespace platform {

// The mask's top-left pixel lands at (x, y), device coordinates; coverage 255 is the full colour.
void BlendCoverage(Surface& surface, int64_t x, int64_t y, int32_t width, int32_t rows,
                   const uint8_t* coverage, int32_t pitch, uint32_t color, const ClipRegion& clip);

// The rectangle [left, right) x [top, bottom) in the full colour.
void FillRectangle(Surface& surface, int64_t left, int64_t top, int64_t right, int64_t bottom,
                   uint32_t color, const ClipRegion& clip);

}  // namespace platform
