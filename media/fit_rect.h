#pragma once
// Placing a picture or video frame: the source's size fitted into the bounds, keeping its aspect
// ratio, centred along the free axis, sizes truncated.

#include "platform/rect.h"

// A source (or bounds) without area has no ratio to keep: the result is the bounds unchanged.
platform::Rect FitRect(const platform::Rect& source, const platform::Rect& bounds);
