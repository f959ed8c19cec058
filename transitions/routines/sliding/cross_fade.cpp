#include "transitions/routines/sliding/blend_kernels.h"
#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

// Every byte moves from old to new by a = (i * 256) / N 256ths: o + (((n - o) * a) >> 8).
int32_t CrossFadeTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (!TakeSlidingFrame(phase, block, &stage)) return 0;
  const int64_t weight = MulDiv(block->frame, 256, block->frames);
  if (weight <= 0) {
    stage.ShowOld();
    return 0;
  }
  if (weight >= 256) {
    stage.ShowNew();
    return 0;
  }
  GetBlendKernels().blendBytes(stage.framePixels, stage.oldPixels, stage.newPixels, stage.Bytes(),
                               static_cast<uint16_t>(weight));
  return 0;
}
