#include "platform/cpu_features.h"
#include "transitions/routines/sliding/blend_kernels.h"
#include "transitions/routines/sliding/row_spans.h"
#include "transitions/transition_routines.h"

namespace {

void BlendStage(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, size_t count,
                uint16_t a) {
  size_t done = 0;
#if defined(__x86_64__) || defined(__i386__)
  static const bool avx2 = platform::GetCpuFeatures().avx2;
  if (avx2) done = sliding::BlendBytesAvx2(frame, oldBytes, newBytes, count, a);
#endif
#if defined(__SSE2__)
  sliding::BlendBytesSse2(frame + done, oldBytes + done, newBytes + done, count - done, a);
#else
  sliding::BlendBytesPortable(frame + done, oldBytes + done, newBytes + done, count - done, a);
#endif
}

}  // namespace

// Every byte moves from old to new by a = (i * 256) / N 256ths: o + (((n - o) * a) >> 8).
int32_t CrossFadeTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  StageView stage;
  if (phase != EFFECT_FRAME || !TakeStageView(block, &stage)) return 0;
  if (!FrameCountUsable(block)) {
    stage.ShowNew();
    return 0;
  }
  const int64_t weight = MulDiv(block->frame, 256, block->frames);
  if (weight <= 0) {
    stage.ShowOld();
    return 0;
  }
  if (weight >= 256) {
    stage.ShowNew();
    return 0;
  }
  BlendStage(stage.framePixels, stage.oldPixels, stage.newPixels, stage.Bytes(),
             static_cast<uint16_t>(weight));
  return 0;
}
