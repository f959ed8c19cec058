// Stand-ins for the caption effect routines until the caption step draws glyphs: each draws
// nothing. The caption effects replace this file, one file per routine.
#include "captions/caption_effect_routines.h"

int32_t StackCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t BoxOpenCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t IrisCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t ConvergeCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t FlyInCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t HalfTimeCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t VortexCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t SlideCaption(uint32_t, CaptionCallBlock*) { return 0; }
int32_t WipeCaption(uint32_t, CaptionCallBlock*) { return 0; }
