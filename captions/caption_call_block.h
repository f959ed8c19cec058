#pragma once
// The block a caption effect routine receives: each routine draws one caption's glyphs onto the
// stage's presentation device context for one step of the caption step.

#include <cstdint>

#include "effects/effect_phase.h"
#include "film/caption_layout.h"

namespace platform {
class DeviceContext;
class FontCache;
}  // namespace platform
struct Glyph;

struct CaptionCallBlock {
  uint32_t size = 64;                     // the block's declared size, always 64
  platform::DeviceContext* dc = nullptr;  // the presentation device context
  uint8_t* framePixels = nullptr;         // given at Begin only; no routine reads it
  CaptionLayoutBlock* layout = nullptr;
  const Glyph* glyphs = nullptr;
  int32_t glyphCount = 0;
  int32_t stageWidth = 0;
  int32_t stageHeight = 0;
  int32_t step = 0;       // s
  int32_t stepCount = 0;  // t
  uint16_t direction = 0;
  uint16_t reserved[3] = {0, 0, 0};
  int32_t parameter = 0;
  // The fonts of the showing, so that frames reuse rasterised glyphs; without them each frame
  // makes its font anew.
  platform::FontCache* fonts = nullptr;
};

using CaptionEffectRoutine = int32_t (*)(uint32_t phase, CaptionCallBlock* block);
