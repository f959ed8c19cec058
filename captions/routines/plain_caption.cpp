// The caption complete and in place, whatever the step.
#include "captions/caption_effect_routines.h"
#include "captions/routines/caption_frame.h"

int32_t PlainCaption(uint32_t phase, CaptionCallBlock* block) {
  if (!IsDrawableFrame(phase, block)) return 0;
  CaptionFrame frame(*block);
  for (int i = 0; i < block->glyphCount; ++i) frame.DrawInPlace(i);
  return 0;
}
