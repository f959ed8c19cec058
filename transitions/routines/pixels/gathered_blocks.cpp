#include "transitions/routines/pixels/gathered_blocks.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "effects/effect_random.h"
#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pixels/draw_below.h"
#include "transitions/routines/pixels/rect_copy.h"

namespace {

// Storage of the place tables, reserved at Begin so that frames do not allocate; like all routine
// state it belongs to the window thread.
struct GatheredBlocksState {
  std::vector<int32_t> rowStorage;
  std::vector<int32_t> columnStorage;
};

GatheredBlocksState& State() { return RoutineState<GatheredBlocksState>(); }

// Where each block would go without its jitter, less s: one division per block row and per block
// column instead of two per block.
struct GatheredPlaces {
  std::vector<int32_t>& rows;     // per block row
  std::vector<int32_t>& columns;  // per block column

  GatheredPlaces(const StageView& stage, int32_t s, int32_t numerator, int32_t denominator)
      : rows(State().rowStorage), columns(State().columnStorage) {
    const int32_t w = stage.width;
    const int32_t h = stage.height;
    const int32_t blockRows = h / s;
    const int32_t blocksPerRow = w / s;
    rows.resize(static_cast<size_t>(blockRows));
    columns.resize(static_cast<size_t>(blocksPerRow));
    for (int32_t a = 0; a < blockRows; ++a) {
      const int32_t fy = (std::abs(a * s - h / 2) * numerator) / denominator;
      rows[static_cast<size_t>(a)] = (a > blockRows / 2 ? h / 2 + fy : h / 2 - fy) - s;
    }
    for (int32_t b = 0; b < blocksPerRow; ++b) {
      const int32_t fx = (std::abs(b * s - w / 2) * numerator) / denominator;
      columns[static_cast<size_t>(b)] = (b > blocksPerRow / 2 ? w / 2 + fx : w / 2 - fx) - s;
    }
  }
};

// kSide > 0 fixes the side at compile time, so that an unclipped block is a few fixed-size moves;
// 0 takes any side.
template <int32_t kSide>
void DrawBlocks(const StageView& stage, const uint8_t* source, int32_t side,
                const GatheredPlaces& places, EffectRandomRun& draws) {
  const int32_t s = kSide > 0 ? kSide : side;
  const int32_t w = stage.width;
  const int32_t h = stage.height;
  const int32_t blocksPerRow = w / s;
  const int32_t blockRows = h / s;
  const size_t stride = stage.RowBytes();
  const size_t blockBytes = static_cast<size_t>(s) * 3;
  const DrawBelow jitter(static_cast<uint32_t>(2 * s));
  for (int32_t a = 0; a < blockRows; ++a) {
    const int32_t baseRow = places.rows[static_cast<size_t>(a)];
    const uint8_t* from = source + static_cast<size_t>(a) * s * stride;
    for (int32_t b = 0; b < blocksPerRow; ++b, from += blockBytes) {
      int32_t jx, jy;
      draws.NextPair(&jx, &jy);
      jx = jitter.Remainder(static_cast<uint32_t>(jx));
      jy = jitter.Remainder(static_cast<uint32_t>(jy));
      // Blocks shaken past the bottom or left edge are held there, past the top or right edge
      // clipped there.
      const int32_t column = std::max(0, places.columns[static_cast<size_t>(b)] + jx);
      const int32_t row = std::max(0, baseRow + jy);
      if (column + s > w || row + s > h) {
        CopyPixelRect(stage, source, b * s, a * s, s, s, column, row);
        continue;
      }
      uint8_t* to =
          stage.framePixels + static_cast<size_t>(row) * stride + static_cast<size_t>(column) * 3;
      for (int32_t r = 0; r < s; ++r) {
        if constexpr (kSide > 0) {
          std::memcpy(to + r * stride, from + r * stride, kSide * 3);
        } else {
          CopyPixelSpan(to + r * stride, from + r * stride, blockBytes);
        }
      }
    }
  }
}

void DrawBlocksOfSide(const StageView& stage, const uint8_t* source, int32_t side,
                      const GatheredPlaces& places, EffectRandomRun& draws) {
  if (side == 4) {
    DrawBlocks<4>(stage, source, side, places, draws);
  } else {
    DrawBlocks<0>(stage, source, side, places, draws);
  }
}

}  // namespace

void ReserveGatheredBlocks(const StageView& stage, int32_t side) {
  State().rowStorage.reserve(static_cast<size_t>(stage.height / side));
  State().columnStorage.reserve(static_cast<size_t>(stage.width / side));
}

void DrawGatheredBlocks(const StageView& stage, const uint8_t* source, int32_t side,
                        int32_t numerator, int32_t denominator) {
  const GatheredPlaces places(stage, side, numerator, denominator);
  // The jitter takes two draws a block; drawing them from a register copy of the generator keeps
  // the call out of the inner loop.
  EffectRandomRun draws;
  DrawBlocksOfSide(stage, source, side, places, draws);
}
