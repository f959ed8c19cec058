#include "media/fit_rect.h"

platform::Rect FitRect(const platform::Rect& source, const platform::Rect& bounds) {
  const double sw = double(source.right) - source.left, sh = double(source.bottom) - source.top;
  const double bw = double(bounds.right) - bounds.left, bh = double(bounds.bottom) - bounds.top;
  // Without an area there is no ratio to keep; the bounds are the only placement there is.
  if (sw <= 0 || sh <= 0 || bw <= 0 || bh <= 0) return bounds;
  const double sourceRatio = sw / sh;
  const double boundsRatio = bw / bh;
  platform::Rect r;
  if (sourceRatio > boundsRatio) {
    // Relatively wider: spans the bounds horizontally.
    const int h = static_cast<int>(bw / sourceRatio);
    r.left = bounds.left;
    r.right = bounds.right;
    r.top = bounds.top + (bounds.Height() - h) / 2;
    r.bottom = r.top + h;
  } else {
    const int w = static_cast<int>(bh * sourceRatio);
    r.top = bounds.top;
    r.bottom = bounds.bottom;
    r.left = bounds.left + (bounds.Width() - w) / 2;
    r.right = r.left + w;
  }
  return r;
}
