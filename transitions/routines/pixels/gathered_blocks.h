#pragma once
// Blocks of one picture drawn part of the way between their own place and the stage's centre
// lines, each shaken by a fresh random jitter: the step shared by the implosions.

#include <cstdint>

#include "transitions/routines/common/stage_view.h"

// Every s x s block of source (block rows from the bottom, blocks from the left) goes to the frame
// with its distance from the centre lines scaled by numerator / denominator. Each block draws its
// column jitter, then its row jitter, from the shared generator.
// Makes room for the place tables of a stage and block side, so that the frames need not allocate.
void ReserveGatheredBlocks(const StageView& stage, int32_t side);

void DrawGatheredBlocks(const StageView& stage, const uint8_t* source, int32_t side,
                        int32_t numerator, int32_t denominator);
