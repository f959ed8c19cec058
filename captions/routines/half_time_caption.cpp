// Nothing for the first half of the steps, then the caption whole.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

int32_t HalfTimeCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  if (block->step < block->stepCount / 2) return 0;
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) frame.DrawInPlace(i);
  return 0;
}
