#pragma once
// Where the fine shatter's pieces of one block row land in a frame: branch-free, in a scalar and
// an AVX2 version that give the same values.

#include <cstdint>

// The landing of a piece that left the stage.
constexpr uint32_t kOffStage = UINT32_MAX;

struct ShatterRow {
  const int32_t* x;  // fall targets of the row's pieces, b = 0 first
  const int32_t* y;
  int32_t pieces;  // w / 2
  int32_t a;       // block row from the top of the screen
  int32_t g;       // the frame's pull
  int32_t width;
  int32_t height;
};

// landings[b] for b from first to the end of the row: the byte offset in the frame of the piece's
// upper row, or kOffStage.
void ShatterLandingsScalar(uint32_t* landings, const ShatterRow& row, int32_t first);
void ShatterLandingsAvx2(uint32_t* landings, const ShatterRow& row);

// Every entry covers the whole row.
struct ShatterLandingKernels {
  void (*shatterLandings)(uint32_t* landings, const ShatterRow& row);
};

// The table of the SIMD level in use.
const ShatterLandingKernels& GetShatterLandingKernels();
