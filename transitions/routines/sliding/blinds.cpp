#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

#include <algorithm>

// K slats (at most 80) fill with the new picture. Horizontal slats advance by the fraction
// xs = i / N in single precision, vertical slats by whole percent p = (i * 100) / N.
namespace {

constexpr int kMostSlats = 80;

// Horizontal slats: slat k covers rows (k * h) / K to ((k + 1) * h) / K - 1; a row r of a slat
// that starts at row b is new when (r - b < m) equals newBelow.
void HorizontalSlats(const StageView& stage, int slats, int m, bool newBelow) {
  const int h = stage.height;
  for (int k = 0; k < slats; ++k) {
    const int bottom = static_cast<int>(sliding::MulDiv(k, h, slats));
    const int top = k == slats - 1 ? h : static_cast<int>(sliding::MulDiv(k + 1, h, slats));
    for (int row = bottom; row < top; ++row) {
      const bool isNew = (row - bottom < m) == newBelow;
      std::memcpy(stage.FrameRow(row), isNew ? stage.NewRow(row) : stage.OldRow(row),
                  stage.RowBytes());
    }
  }
}

// Vertical slats: slat k covers columns (k * w) / K to ((k + 1) * w) / K - 1; the first (or the
// last) e columns of every slat are new.
void VerticalSlats(const StageView& stage, int slats, int e, bool fromLeft) {
  const int w = stage.width;
  for (int row = 0; row < stage.height; ++row) {
    uint8_t* frame = stage.FrameRow(row);
    const uint8_t* oldRow = stage.OldRow(row);
    const uint8_t* newRow = stage.NewRow(row);
    for (int k = 0; k < slats; ++k) {
      const int left = static_cast<int>(sliding::MulDiv(k, w, slats));
      const int right = static_cast<int>(sliding::MulDiv(k + 1, w, slats));
      const int width = right - left;
      const int fresh = std::min(e, width);
      if (fromLeft) {
        sliding::CopySpan(frame, left, newRow, left, fresh);
        sliding::CopySpan(frame, left + fresh, oldRow, left + fresh, width - fresh);
      } else {
        sliding::CopySpan(frame, left, oldRow, left, width - fresh);
        sliding::CopySpan(frame, right - fresh, newRow, right - fresh, fresh);
      }
    }
  }
}

}  // namespace

int32_t BlindsTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (!TakeSlidingFrame(phase, block, &stage)) return 0;
  const int slats = std::clamp<int32_t>(block->parameter, 1, kMostSlats);
  const int64_t p = MulDiv(block->frame, 100, block->frames);
  if (p <= 0) {
    stage.ShowOld();
    return 0;
  }
  if (p >= 100) {
    stage.ShowNew();
    return 0;
  }
  const float xs = static_cast<float>(block->frame) / static_cast<float>(block->frames);
  const float h = static_cast<float>(stage.height);
  const float k = static_cast<float>(slats);
  switch (block->direction) {
    case 1:
      HorizontalSlats(stage, slats, static_cast<int>(h * xs / k), true);
      break;
    case 16:
      HorizontalSlats(stage, slats, static_cast<int>((1.0f - xs) * h / k), false);
      break;
    case 4:
    case 64: {
      const int e = static_cast<int>(MulDiv(stage.width, p, 100) / slats);
      VerticalSlats(stage, slats, e, block->direction == 4);
      break;
    }
    default:
      stage.ShowNew();
      break;
  }
  return 0;
}
