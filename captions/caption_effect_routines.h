#pragma once
// The caption effect routines and the block they receive. Each draws one caption's glyphs onto the
// stage's presentation device context for one step of the caption step.

#include <cstdint>

#include "film/caption_layout.h"
#include "transitions/effect_routine.h"

namespace platform {
class DeviceContext;
}
struct Glyph;

struct CaptionCallBlock {
  uint32_t size = 64;  // the block's declared size, always 64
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
};

using CaptionEffectRoutine = int32_t (*)(uint32_t phase, CaptionCallBlock* block);

int32_t StackCaption(uint32_t phase, CaptionCallBlock* block);
int32_t BoxOpenCaption(uint32_t phase, CaptionCallBlock* block);
int32_t IrisCaption(uint32_t phase, CaptionCallBlock* block);
int32_t ConvergeCaption(uint32_t phase, CaptionCallBlock* block);
int32_t FlyInCaption(uint32_t phase, CaptionCallBlock* block);
int32_t HalfTimeCaption(uint32_t phase, CaptionCallBlock* block);
int32_t VortexCaption(uint32_t phase, CaptionCallBlock* block);
int32_t SlideCaption(uint32_t phase, CaptionCallBlock* block);
int32_t WipeCaption(uint32_t phase, CaptionCallBlock* block);
