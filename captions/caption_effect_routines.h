#pragma once
// Every caption effect routine of the caption effect table.

#include "captions/caption_call_block.h"

int32_t StackCaption(uint32_t phase, CaptionCallBlock* block);
int32_t BoxOpenCaption(uint32_t phase, CaptionCallBlock* block);
int32_t IrisCaption(uint32_t phase, CaptionCallBlock* block);
int32_t ConvergeCaption(uint32_t phase, CaptionCallBlock* block);
int32_t FlyInCaption(uint32_t phase, CaptionCallBlock* block);
int32_t HalfTimeCaption(uint32_t phase, CaptionCallBlock* block);
int32_t VortexCaption(uint32_t phase, CaptionCallBlock* block);
int32_t SlideCaption(uint32_t phase, CaptionCallBlock* block);
int32_t WipeCaption(uint32_t phase, CaptionCallBlock* block);

// Not in the table: the caption complete and in place at every step, what an effect number
// outside the table shows.
int32_t PlainCaption(uint32_t phase, CaptionCallBlock* block);
