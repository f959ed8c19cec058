#pragma once
// The cylinder's columns of one row drawn eight at a time: the old pixels gathered from where the
// tables put them, shaded with saturating byte adds, and the new picture wherever neither sheet
// lies inside the region.

#include <cstddef>
#include <cstdint>

#include "transitions/routines/pages/cylinder_tables.h"

struct PageCylinderRow {
  const uint8_t* oldPixels = nullptr;  // the region's bottom-left pixel
  const uint8_t* newRow = nullptr;     // the row's first pixel in each buffer
  uint8_t* frameRow = nullptr;
  int32_t width = 0;  // of the region
  int32_t height = 0;
  int32_t row = 0;
  int32_t rollColumn = 0;  // P
  int32_t firstIndex = 0;  // table index of column first
  int32_t first = 0;       // columns [first, end), counted from the right edge if mirrored
  int32_t end = 0;
  bool mirrored = false;
  int32_t rollPixel = 0;  // byte offset of (P, row) from oldPixels, P possibly outside
  // Byte offset of the region's last pixel in memory, where a 4-byte read would overrun.
  int32_t lastPixel = 0;
};

// Draws the whole span when it holds at least eight columns; returns false, having drawn nothing,
// for shorter spans and on other architectures.
bool DrawCylinderColumnsAvx2(const PageCylinderTables& tables, const PageCylinderRow& row);

struct CylinderKernels {
  // Null below AVX2: the renderer's column loop, the plain twin, draws every column.
  bool (*drawColumns)(const PageCylinderTables& tables, const PageCylinderRow& row);
};

// The table of the SIMD level in use.
const CylinderKernels& GetCylinderKernels();
