#pragma once
// Text on a device context: the characters of a byte string drawn one after another with the
// font selected into the context, the first with its left edge at x, all on the baseline y, in
// the context's text colour, on a transparent background, through its clip region.

#include "platform/device_context.h"

namespace platform {

// 0 when the context has no surface or no font selected.
int TextOut(DeviceContext& dc, int x, int y, const char* bytes, int count);

}  // namespace platform
