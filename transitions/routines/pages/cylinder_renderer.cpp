/*
 * Draws one frame of a page of the old picture travelling around a cylinder, with the new picture
 * appearing behind it. Render fills the member tables with a source position and shade for each
 * column of the cylinder, then RenderRows walks the region row by row and paints from them. Travel
 * to the left is handled by counting columns from the right edge, so the arithmetic works with a
 * positive m. BuildSaturation must run before Render, and calls on one renderer must not overlap,
 * because they share its tables.
 */
#include "transitions/routines/pages/cylinder_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>

#include "transitions/routines/common/formula_constants.h"
#include "transitions/routines/pages/cylinder_kernels.h"

namespace {

// Truncation toward zero, held inside a range where the column arithmetic cannot overflow.
int32_t Trunc(double value) {
  constexpr double kLimit = 1 << 30;
  // The negated test also catches NaN, which fails the comparison and becomes -(1 << 30).
  if (!(value > -kLimit)) return -(1 << 30);
  if (value > kLimit) return 1 << 30;
  return static_cast<int32_t>(value);
}

int32_t Clamp(int64_t value, int32_t low, int32_t high) {
  return static_cast<int32_t>(std::clamp<int64_t>(value, low, high));
}

// Columns of one region, counted from its right edge when the region is mirrored.
template <bool kMirrored>
class RegionColumns {
 public:
  explicit RegionColumns(const PageRegion& region) : m_region(region) {}

  ptrdiff_t Byte(int32_t column) const {
    return 3 * static_cast<ptrdiff_t>(kMirrored ? m_region.width - 1 - column : column);
  }
  ptrdiff_t PixelOffset(int32_t column, int32_t row) const {
    return static_cast<ptrdiff_t>(row) * static_cast<ptrdiff_t>(m_region.stride) + Byte(column);
  }
  // Copies columns [first, end) of one row of a source buffer into the frame.
  void CopySpan(const uint8_t* sourceRow, uint8_t* frameRow, int32_t first, int32_t end) const {
    if (end <= first) return;
    // Mirrored columns run backwards in memory, so the copy starts at the span's last column: with
    // width 100, columns 0 to 9 are physical pixels 90 to 99.
    const int32_t physical = kMirrored ? m_region.width - end : first;
    std::memcpy(frameRow + 3 * static_cast<size_t>(physical),
                sourceRow + 3 * static_cast<size_t>(physical),
                3 * static_cast<size_t>(end - first));
  }

 private:
  const PageRegion& m_region;
};

}  // namespace

PageRegion PageStageRegion(const StageView& stage) {
  PageRegion region;
  region.oldPixels = stage.oldPixels;
  region.newPixels = stage.newPixels;
  region.framePixels = stage.framePixels;
  region.stride = static_cast<size_t>(stage.width) * 3;
  region.width = stage.width;
  region.height = stage.height;
  return region;
}

// The pointers move but the stride stays that of the whole stage. In a 5 by 5 stage, quarter 3
// starts at row 2, column 2 and measures 3 by 3.
PageRegion PageQuarterRegion(const StageView& stage, int quarter) {
  PageRegion region = PageStageRegion(stage);
  const int32_t leftWidth = stage.width / 2;
  const int32_t bottomHeight = stage.height / 2;
  const bool right = quarter >= 2;
  const bool top = quarter % 2 == 1;
  const size_t offset =
      (top ? bottomHeight * region.stride : 0) + (right ? 3 * static_cast<size_t>(leftWidth) : 0);
  region.oldPixels += offset;
  region.newPixels += offset;
  region.framePixels += offset;
  region.width = right ? stage.width - leftWidth : leftWidth;
  region.height = top ? stage.height - bottomHeight : bottomHeight;
  return region;
}

PageCylinderRenderer::PageCylinderRenderer(PageShape shape) : m_shape(shape) {}

// Shade reads this table instead of clamping each channel. Until it is built its entries are zero
// and shaded pixels come out black.
void PageCylinderRenderer::BuildSaturation() {
  for (int32_t v = -256; v < 512; ++v)
    m_saturation[256 + v] = static_cast<uint8_t>(std::clamp(v, 0, 255));
}

PageCylinderRenderer::Geometry PageCylinderRenderer::BuildCylinderTables(
    const PageCylinder& cylinder, size_t stride) {
  Geometry geometry;
  const double length = std::sqrt(cylinder.dx * cylinder.dx + cylinder.dy * cylinder.dy);
  double m = cylinder.dx / length;
  const double o = cylinder.dy / length;
  geometry.mirrored = m < 0;
  if (m < 0) m = -m;
  geometry.m = m;
  geometry.o = o;
  const double R = cylinder.radius;
  const bool roll = m_shape == PageShape::Roll;
  // The cylinder's width measured along a row, which grows as the travel direction tilts. A roll
  // with direction (4, 3) and radius 100 has m = 0.8 and K = 125. The direction needs a nonzero
  // dx, since m is a divisor here and in RenderRows.
  const int32_t K = std::clamp(Trunc((roll ? R : 2 * R) / m), 0, kTableCapacity);
  geometry.k = K;
  for (int32_t idx = 0; idx < K; ++idx) {
    const double k = K - idx;
    // Signed distance from the cylinder's axis, in pixels along the travel direction. For a roll
    // it goes from about R down to m; a curl also covers the far side, down to m - R.
    const double wd = roll ? k * m : k * m - R;
    // The quotient reaches exactly 1 at the cylinder's rim; keep rounding from leaving asin's
    // domain.
    const double A = std::asin(std::clamp(wd / R, -1.0, 1.0));
    // The part of the step (-k, 0) that runs parallel to the roll line. With m = 0.8, o = 0.6 and
    // k = 125 it is (-45, 60).
    const double along = k * (o * o);
    const double across = k * m * o;
    // Unrolling the surface moves the source back by R times this angle. The extra 1 of a curl
    // shifts both of its sheets by one more radius. At the rim A is pi / 2, so outer and inner
    // arcs agree there.
    const double outerArc = roll ? kPi3_141592654 - A : kPi3_141592654 - A + 1;
    PageCylinderSheet& outer = m_tables.outer;
    PageCylinderSheet& inner = m_tables.inner;
    outer.x[idx] = Trunc(-m * R * outerArc - along);
    outer.y[idx] = Trunc(-o * R * outerArc + across);
    if (roll || A > 0) {
      const double innerArc = roll ? A : A + 1;
      inner.x[idx] = Trunc(-m * R * innerArc - along);
      inner.y[idx] = Trunc(-o * R * innerArc + across);
    } else {
      // On the far side of a curl the inner sheet lies flat: P + idx - K is the column being
      // drawn, so the old pixel stays in place.
      inner.x[idx] = idx - K;
      inner.y[idx] = 0;
    }
    // The surface normal at this distance; the max keeps rounding at the rim from giving a
    // negative square root.
    double nx = -wd * m;
    double ny = -wd * o;
    double nz = std::sqrt(std::max(0.0, R * R - wd * wd));
    const double normalLength = std::sqrt(nx * nx + ny * ny + nz * nz);
    nx /= normalLength;
    ny /= normalLength;
    nz /= normalLength;
    // Highlight strength from 0 to 1, largest where the surface tilts 45 degrees to the left. The
    // high powers narrow it to a band.
    const double facing = std::max(0.0, -2 * nx * nz);
    const double facing4 = facing * facing * facing * facing;
    inner.shade[idx] = Trunc(32 * (facing4 * facing4));
    if (roll) {
      outer.shade[idx] = 32 + static_cast<int32_t>(std::floor(64 * facing4));
    } else {
      const double top = std::max(0.0, 2 * (nz * nz) - 1);
      outer.shade[idx] = -32 + static_cast<int32_t>(std::floor(64 * (top * top * top * top)));
    }
    for (PageCylinderSheet* sheet : {&outer, &inner}) {
      // Mirrored regions count columns from the right, so a step right is a byte step left.
      const int64_t column = geometry.mirrored ? -sheet->x[idx] : sheet->x[idx];
      const int64_t row = sheet->y[idx];
      sheet->offset[idx] = static_cast<int32_t>(row * static_cast<int64_t>(stride) + 3 * column);
      // Held to one byte so that the multiplication repeats it without carries: 32 gives lighten
      // 0x20202020 and darken 0, -32 the reverse.
      const int32_t shade = std::clamp(sheet->shade[idx], -255, 255);
      sheet->lighten[idx] = 0x01010101u * static_cast<uint32_t>(std::max(shade, 0));
      sheet->darken[idx] = 0x01010101u * static_cast<uint32_t>(std::max(-shade, 0));
    }
  }
  return geometry;
}

void PageCylinderRenderer::Render(const PageRegion& region, const PageCylinder& cylinder,
                                  int32_t frame, int32_t frames) {
  const int32_t rw = region.width;
  const int32_t rh = region.height;
  if (rw <= 0 || rh <= 0 || frames <= 0) return;
  // Rebuilt on each call, since direction, radius and stride may differ between regions sharing
  // this renderer.
  const Geometry geometry = BuildCylinderTables(cylinder, region.stride);
  const double m = geometry.m;
  const double o = geometry.o;
  const double R = cylinder.radius;
  const bool roll = m_shape == PageShape::Roll;
  // The region's length along the travel direction, plus the cylinder's own width so that it
  // leaves completely. A 400 by 300 region with m = 0.8, o = 0.6 and R = 100 gives a roll extent
  // of 500 and travel of 600.
  const double extent = roll ? m * rw + std::fabs(o) * rh : m * rw + std::fabs(o) * rh + 2 * R;
  const double travel = roll ? extent + R : extent;
  const double start = o > 0 ? 0 : -o * rh;
  // At frame 0 the roll line is at or left of column 0 in each row, leaving the old picture whole.
  // At frame == frames the cylinder has just passed the last corner.
  const double H = start - travel * frame / frames;
  if (geometry.mirrored) {
    RenderRows<true>(region, geometry, R, H);
  } else {
    RenderRows<false>(region, geometry, R, H);
  }
}

// Paints each row in up to four adjoining spans: new picture, cylinder, fold (roll only), old
// picture. With P = 200 and K = 125 the cylinder covers columns 75 to 199.
template <bool kMirrored>
void PageCylinderRenderer::RenderRows(const PageRegion& region, const Geometry& geometry, double R,
                                      double H) {
  const int32_t rw = region.width;
  const int32_t rh = region.height;
  const double m = geometry.m;
  const double o = geometry.o;
  const int32_t K = geometry.k;
  const bool roll = m_shape == PageShape::Roll;
  const RegionColumns<kMirrored> columns(region);
  // The folded-over part of a roll: mirrored across the roll line, one step per column.
  const double stepX = 1 - 2 * (m * m);
  // With m = 0.8 and o = 0.6 the step is (-0.28, -0.96), still one pixel long because it is a
  // reflection.
  const double stepY = -2 * m * o;
  // The kernel addresses the old picture with 32-bit offsets.
  const auto drawColumns = GetCylinderKernels().drawColumns;
  const bool vectorColumns = drawColumns && static_cast<uint64_t>(rh) * region.stride <= INT32_MAX;
  const int32_t lastPixel = static_cast<int32_t>((rh - 1) * region.stride + 3 * (rw - 1));

  for (int32_t r = 0; r < rh; ++r) {
    const size_t rowOffset = static_cast<size_t>(r) * region.stride;
    uint8_t* frameRow = region.framePixels + rowOffset;
    // The roll line's column in this row, from m * P + o * r + H = 0. It may lie outside the
    // region.
    const int32_t P = Trunc((-H - o * r) / m);
    const int64_t cylinderStart = static_cast<int64_t>(P) - K;
    const int32_t newEnd = Clamp(cylinderStart, 0, rw);
    const int32_t cylinderEnd = Clamp(P, 0, rw);
    columns.CopySpan(region.newPixels + rowOffset, frameRow, 0, newEnd);

    bool drawn = false;
    if (vectorColumns && cylinderEnd - newEnd >= 8) {
      PageCylinderRow span;
      span.oldPixels = region.oldPixels;
      span.newRow = region.newPixels + rowOffset;
      span.frameRow = frameRow;
      span.width = rw;
      span.height = rh;
      span.row = r;
      span.rollColumn = P;
      // Skips table entries cut off by the left edge: a cylinder starting at column -5 begins with
      // entry 5.
      span.firstIndex = static_cast<int32_t>(newEnd - cylinderStart);
      span.first = newEnd;
      span.end = cylinderEnd;
      span.mirrored = kMirrored;
      // The base for the tables' byte offsets. P can lie beyond the right edge, so this need not
      // be a pixel of the row.
      span.rollPixel = static_cast<int32_t>(rowOffset) + static_cast<int32_t>(columns.Byte(P));
      span.lastPixel = lastPixel;
      drawn = drawColumns(m_tables, span);
    }
    // Runs only when the kernel was not used or returned false, and then redoes the whole span.
    for (int32_t x = drawn ? cylinderEnd : newEnd; x < cylinderEnd; ++x) {
      const int32_t idx = static_cast<int32_t>(x - cylinderStart);
      uint8_t* out = frameRow + columns.Byte(x);
      int32_t sx = P + m_tables.outer.x[idx];
      int32_t sy = r + m_tables.outer.y[idx];
      int32_t shade = m_tables.outer.shade[idx];
      // The outer sheet hides the inner one, so it is tried first; where neither has a pixel
      // inside the region, the new picture shows.
      if (sx < 0 || sx >= rw || sy < 0 || sy >= rh) {
        sx = P + m_tables.inner.x[idx];
        sy = r + m_tables.inner.y[idx];
        shade = m_tables.inner.shade[idx];
        if (sx < 0 || sx >= rw || sy < 0 || sy >= rh) {
          const uint8_t* in = region.newPixels + rowOffset + columns.Byte(x);
          out[0] = in[0];
          out[1] = in[1];
          out[2] = in[2];
          continue;
        }
      }
      const uint8_t* in = region.oldPixels + columns.PixelOffset(sx, sy);
      out[0] = Shade(in[0], shade);
      out[1] = Shade(in[1], shade);
      out[2] = Shade(in[2], shade);
    }

    int32_t oldStart = cylinderEnd;
    if (roll) {
      // The old pixel half a turn back from the roll line, where the fold begins. If it is outside
      // the region, count stays 0 and no fold is drawn in this row.
      const double x0 = P - m * R * kPi3_141592654;
      const double y0 = r - o * R * kPi3_141592654;
      int32_t count = 0;
      if (x0 >= 0 && x0 < rw && y0 >= 0 && y0 < rh) {
        // Steps until the position leaves the region, rounded to the nearest count; every
        // sample then lies at least half a step inside it.
        double steps = static_cast<double>(rw) - P + 1;
        // Each axis limits the steps only in the direction it moves, which also avoids dividing by
        // a zero step. With x0 = 140 and stepX = -0.28 the left edge is 500 steps away.
        if (stepX > 0) steps = std::min(steps, (rw - x0) / stepX);
        if (stepX < 0) steps = std::min(steps, -x0 / stepX);
        if (stepY > 0) steps = std::min(steps, (rh - y0) / stepY);
        if (stepY < 0) steps = std::min(steps, -y0 / stepY);
        count = Trunc(steps + 0.5);
      }
      const int32_t foldEnd = Clamp(static_cast<int64_t>(P) + count, 0, rw);
      DrawFold(columns, region, frameRow, P, cylinderEnd, foldEnd, x0, y0, stepX, stepY);
      oldStart = std::max(cylinderEnd, foldEnd);
    }
    columns.CopySpan(region.oldPixels + rowOffset, frameRow, oldStart, rw);
  }
}

// Columns [first, end) of the folded part; column x shows the old pixel t = x - P steps from
// (x0, y0), lightened by 32. The positions are found a chunk at a time so that the loop that
// finds them has no loads and the loop that moves pixels no arithmetic beyond the lightening.
template <class Columns>
void PageCylinderRenderer::DrawFold(const Columns& columns, const PageRegion& region,
                                    uint8_t* frameRow, int32_t P, int32_t first, int32_t end,
                                    double x0, double y0, double stepX, double stepY) const {
  constexpr int32_t kChunk = 256;
  ptrdiff_t sources[kChunk];
  const int32_t lastColumn = region.width - 1;
  const int32_t lastRow = region.height - 1;
  for (int32_t chunk = first; chunk < end; chunk += kChunk) {
    const int32_t count = std::min(kChunk, end - chunk);
    for (int32_t j = 0; j < count; ++j) {
      // Computed afresh from the column rather than accumulated, so rounding errors do not build
      // up along the row.
      const double t = chunk + j - P;
      // Inside the region by construction; the clamp only absorbs rounding.
      const int32_t sx = std::clamp(static_cast<int32_t>(x0 + t * stepX), 0, lastColumn);
      const int32_t sy = std::clamp(static_cast<int32_t>(y0 + t * stepY), 0, lastRow);
      sources[j] = columns.PixelOffset(sx, sy);
    }
    for (int32_t j = 0; j < count; ++j) {
      const uint8_t* in = region.oldPixels + sources[j];
      uint8_t* out = frameRow + columns.Byte(chunk + j);
      // 32 is also the outer sheet's base shade for a roll, so brightness continues smoothly
      // across the roll line.
      out[0] = Shade(in[0], 32);
      out[1] = Shade(in[1], 32);
      out[2] = Shade(in[2], 32);
    }
  }
}

// Built on the first call; later calls return the same object with its tables as last filled.
PageCylinderRenderer& PageRollRenderer() {
  static PageCylinderRenderer renderer(PageShape::Roll);
  return renderer;
}

PageCylinderRenderer& PageCurlRenderer() {
  static PageCylinderRenderer renderer(PageShape::Curl);
  return renderer;
}
