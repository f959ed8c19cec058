#pragma once
// Draws one rectangle of the stage as a page of the old picture lifted around a cylinder that
// travels across it, uncovering the new picture. Two shapes share the row walk: a roll, whose
// lifted part comes back flat and mirrored beyond the cylinder, and a curl, twice as wide, with
// nothing beyond it. Each shape has one renderer with its own saturation and cylinder tables.

#include <cstddef>
#include <cstdint>

#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pages/cylinder_tables.h"
#include "transitions/transition_call_block.h"

// A rectangle of the stage in its own coordinates: column 0 at its left, row 0 at its bottom.
struct PageRegion {
  const uint8_t* oldPixels = nullptr;  // the region's bottom-left pixel in each buffer
  const uint8_t* newPixels = nullptr;
  uint8_t* framePixels = nullptr;
  size_t stride = 0;  // bytes from one stage row to the next
  int32_t width = 0;
  int32_t height = 0;
};

// The whole stage of a call block, or one of its quarters: 0 bottom left, 1 top left, 2 bottom
// right, 3 top right (the left and bottom quarters take the smaller half of an odd size).
PageRegion PageStageRegion(const StageView& stage);
PageRegion PageQuarterRegion(const StageView& stage, int quarter);

// The direction the cylinder travels in (x to the right, y upward) and its radius in pixels.
struct PageCylinder {
  double dx = 0;
  double dy = 0;
  double radius = 0;
};

enum class PageShape { Roll, Curl };

class PageCylinderRenderer {
 public:
  static constexpr int32_t kTableCapacity = kPageCylinderCapacity;

  // The eight-column kernel draws where the SIMD level in use is AVX2.
  explicit PageCylinderRenderer(PageShape shape);

  // 256 zeros, 0 to 255, 256 times 255: entry 256 + v is v clamped to 0..255.
  void BuildSaturation();
  // Frame i of N of one region.
  void Render(const PageRegion& region, const PageCylinder& cylinder, int32_t frame,
              int32_t frames);

 private:
  struct Geometry {
    double m = 0;  // travel direction, unit length, m made positive by mirroring
    double o = 0;
    bool mirrored = false;
    int32_t k = 0;  // cylinder width in columns
  };

  Geometry BuildCylinderTables(const PageCylinder& cylinder, size_t stride);
  template <bool kMirrored>
  void RenderRows(const PageRegion& region, const Geometry& geometry, double R, double H);
  template <class Columns>
  void DrawFold(const Columns& columns, const PageRegion& region, uint8_t* frameRow, int32_t P,
                int32_t first, int32_t end, double x0, double y0, double stepX, double stepY) const;
  uint8_t Shade(uint8_t channel, int32_t shade) const {
    return m_saturation[256 + channel + shade];
  }

  PageShape m_shape;
  uint8_t m_saturation[768] = {};
  // Indexed by idx = column - (P - K), the distance k = K - idx from the roll line.
  PageCylinderTables m_tables;
};

// One renderer per shape, shared by the whole-stage and the quartered routines.
PageCylinderRenderer& PageRollRenderer();
PageCylinderRenderer& PageCurlRenderer();
