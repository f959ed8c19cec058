/*
 * Draws part of a surface, given in rows from the top, by describing its pixels as a bottom-up
 * bitmap and passing them to StretchDIBits.
 */
#include "media/stretch_surface.h"

#include "platform/bitmap_info.h"
#include "platform/blit.h"

int StretchSurface(platform::DeviceContext& dst, const platform::Rect& to,
                   const platform::Surface* source, const platform::Rect& from) {
  if (source == nullptr || source->Empty()) return 0;
  // The header's defaults already say one plane, 24 bits and no compression, so the size is
  // enough; a positive height marks bottom-up rows.
  platform::BitmapInfo info;
  info.bmiHeader.biWidth = source->Width();
  info.bmiHeader.biHeight = source->Height();
  // The surface is bottom-up: the source rectangle's bottom row, counted from the bottom.
  const int srcY = source->Height() - from.bottom;
  return platform::StretchDIBits(dst, to.left, to.top, to.Width(), to.Height(), from.left, srcY,
                                 from.Width(), from.Height(), source->Bits(), source->SizeBytes(),
                                 info);
}
