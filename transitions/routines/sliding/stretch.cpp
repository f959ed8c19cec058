#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

// The new picture is drawn out from one edge: e = (h * i) / N rows or f = (w * i) / N columns are
// in place, and the row or column at the boundary is repeated over the rest. Where the boundary
// lies just outside the stage (early frames of a long transition), the edge row or column repeats.
namespace {

void FromBottom(const StageView& stage, int e) {
  const int h = stage.height;
  std::memcpy(stage.framePixels, stage.newPixels, stage.RowBytes() * static_cast<size_t>(e));
  if (e >= h) return;
  for (int row = e; row < h; ++row)
    std::memcpy(stage.FrameRow(row), stage.NewRow(e), stage.RowBytes());
}

void FromTop(const StageView& stage, int e) {
  const int h = stage.height;
  const int edge = h - e;
  std::memcpy(stage.FrameRow(edge), stage.NewRow(edge), stage.RowBytes() * static_cast<size_t>(e));
  const int repeated = edge < h ? edge : h - 1;
  for (int row = 0; row < edge; ++row) {
    std::memcpy(stage.FrameRow(row), stage.NewRow(repeated), stage.RowBytes());
  }
}

void FromLeft(const StageView& stage, int f) {
  const int w = stage.width;
  for (int row = 0; row < stage.height; ++row) {
    uint8_t* frame = stage.FrameRow(row);
    const uint8_t* source = stage.NewRow(row);
    sliding::CopySpan(frame, 0, source, 0, f);
    if (f < w) sliding::RepeatPixel(frame, f, source + static_cast<size_t>(f) * 3, w - f);
  }
}

void FromRight(const StageView& stage, int f) {
  const int w = stage.width;
  const int edge = w - f;
  const int repeated = edge < w ? edge : w - 1;
  for (int row = 0; row < stage.height; ++row) {
    uint8_t* frame = stage.FrameRow(row);
    const uint8_t* source = stage.NewRow(row);
    sliding::CopySpan(frame, edge, source, edge, f);
    sliding::RepeatPixel(frame, 0, source + static_cast<size_t>(repeated) * 3, edge);
  }
}

}  // namespace

int32_t StretchTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (!TakeSlidingFrame(phase, block, &stage)) return 0;
  if (block->frame == 0) {
    stage.ShowOld();
    return 0;
  }
  const int e = Clamp(MulDiv(stage.height, block->frame, block->frames), stage.height);
  const int f = Clamp(MulDiv(stage.width, block->frame, block->frames), stage.width);
  switch (block->direction) {
    case 1:
      FromBottom(stage, e);
      break;
    case 16:
      FromTop(stage, e);
      break;
    case 4:
      FromLeft(stage, f);
      break;
    case 64:
      FromRight(stage, f);
      break;
    default:
      stage.ShowNew();
      break;
  }
  return 0;
}
