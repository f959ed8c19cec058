#include "transitions/routines/sliding_rows.h"
#include "transitions/transition_routines.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

// Each byte is o + (((n - o) * a) >> 8) with a = (i * 256) / N, kept to its low 8 bits. Only bits
// 8 to 15 of the product reach the result, so 16-bit lanes give the same bytes as the signed
// 32-bit formula with its arithmetic shift; the fixed-size inner loop lets the compiler vectorise.
namespace {

constexpr size_t kChunk = 256;

void BlendChunk(uint8_t* frame, const uint8_t* oldBytes, const uint8_t* newBytes, uint16_t a) {
  // The result goes to a local first: the compiler then needs no overlap check between the
  // frame and the pictures to vectorise.
  uint8_t out[kChunk];
  for (size_t k = 0; k < kChunk; ++k) {
    const uint16_t difference = static_cast<uint16_t>(newBytes[k] - oldBytes[k]);
    const uint16_t product = static_cast<uint16_t>(difference * a);
    out[k] = static_cast<uint8_t>(oldBytes[k] + (product >> 8));
  }
  std::memcpy(frame, out, kChunk);
}

uint8_t BlendByte(uint8_t o, uint8_t n, int32_t a) {
  const int32_t difference = static_cast<int32_t>(n) - static_cast<int32_t>(o);
  return static_cast<uint8_t>(o + ((difference * a) >> 8));
}

}  // namespace

int32_t CrossFadeTransition(uint32_t phase, EffectCallBlock* block) {
  using namespace sliding;
  Stage stage;
  if (phase != EFFECT_FRAME || !StageOf(block, stage)) return 0;
  if (!FrameCountUsable(block)) {
    ShowNew(stage);
    return 0;
  }
  const int64_t weight = MulDiv(block->frame, 256, block->frames);
  if (weight <= 0) {
    ShowOld(stage);
    return 0;
  }
  if (weight >= 256) {
    ShowNew(stage);
    return 0;
  }
  const uint16_t a = static_cast<uint16_t>(weight);
  const size_t bytes = stage.Bytes();
  size_t offset = 0;
  for (; offset + kChunk <= bytes; offset += kChunk) {
    BlendChunk(stage.framePixels + offset, stage.oldPixels + offset, stage.newPixels + offset, a);
  }
  for (; offset < bytes; ++offset) {
    stage.framePixels[offset] = BlendByte(stage.oldPixels[offset], stage.newPixels[offset], a);
  }
  return 0;
}
