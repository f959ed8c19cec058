#pragma once
// StretchBlt between two surfaces: the source rectangle of one surface (rows from the top) drawn
// into the destination rectangle of a device context, nearest source pixel.

#include "platform/device_context.h"
#include "platform/rect.h"
#include "platform/surface.h"

// 0 when there is no source surface or the destination has none selected.
int StretchSurface(platform::DeviceContext& dst, const platform::Rect& to,
                   const platform::Surface* source, const platform::Rect& from);
