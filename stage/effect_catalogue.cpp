/*
 * Keeps its own copies of the effect records, so active words and random entries can change while
 * the source tables stay as they are. CallTransition and CallCaptionEffect copy the caller's
 * pixels, sizes and step into a fresh block; the shared CallEffect adds the record's direction and
 * parameter, guards the Begin and End bracket and runs the routine. Listing needs its own order:
 * count first, then FirstEffect, then NextEffect until -1, because the stored counts bound both
 * the cursor and GetEffectInfo.
 */
#include "stage/effect_catalogue.h"

#include <algorithm>
#include <cstddef>

#include "effects/effect_random.h"

namespace {

// Record k for the random entry, k = (r * (count - 2)) / 32767: never the random entry itself.
template <typename Record>
void FillRandomEntry(Record* table, int randomPosition) {
  uint32_t r = static_cast<uint32_t>(EffectRand());
  // With randomPosition 58, an r of 16384 gives 16384 * 57 / 32767 = 28, and an r of 32767 gives
  // 57, the last record before the random one.
  uint32_t k = (r * static_cast<uint32_t>(randomPosition - 1)) / 32767u;
  Record& entry = table[randomPosition];
  // Only these three fields are copied: the random entry keeps its own name, description and
  // active word.
  entry.routine = table[k].routine;
  entry.direction = table[k].direction;
  entry.parameter = table[k].parameter;
}

// Both dispatchers: the phase bracket, the routine call and the refill of the random entry.
template <typename Record, typename Block>
int32_t CallEffect(Record* table, int count, int randomPosition, int number, uint32_t phase,
                   Block& block) {
  if (number < 0 || number >= count) return 0;
  Record& record = table[number];
  block.direction = record.direction;
  block.parameter = record.parameter;
  // The active word allows one Begin per End, so a second Begin returns before the routine runs.
  // Other phases pass whether the record is active or not.
  if (phase == EFFECT_BEGIN) {
    if (record.active == 1) return 0;
    record.active = 1;
  } else if (phase == EFFECT_END) {
    if (record.active == 0) return 0;
    record.active = 0;
  }
  int32_t result = record.routine != nullptr ? record.routine(phase, &block) : 0;
  // Drawing again only after the End keeps one routine for the whole bracket; the next use of the
  // random entry gets a new draw.
  if (phase == EFFECT_END && number == randomPosition) FillRandomEntry(table, randomPosition);
  return result;
}

// strncpy: at most size bytes, zero-padded, unterminated when the text fills them.
template <std::size_t kTo, std::size_t kFrom>
void CopyText(char (&to)[kTo], const char (&from)[kFrom]) {
  std::size_t i = 0;
  for (; i < kTo && i < kFrom && from[i] != '\0'; ++i) to[i] = from[i];
  for (; i < kTo; ++i) to[i] = '\0';
}

template <typename Record>
int CopyInfo(const Record& record, EffectInfo* info) {
  if (info->flags & kEffectInfoName) CopyText(info->name, record.name);
  if (info->flags & kEffectInfoDescription) CopyText(info->description, record.description);
  return 1;
}

}  // namespace

EffectCatalogue::EffectCatalogue() {
  std::copy_n(TransitionRecords(), kTransitionCount, m_aTransitions.begin());
  std::copy_n(CaptionEffectRecords(), kCaptionEffectCount, m_aCaptionEffects.begin());
}

void EffectCatalogue::ChooseRandomTransition() {
  FillRandomEntry(m_aTransitions.data(), kRandomTransition);
}

void EffectCatalogue::ChooseRandomCaptionEffect() {
  FillRandomEntry(m_aCaptionEffects.data(), kRandomCaptionEffect);
}

int32_t EffectCatalogue::CallTransition(int t, uint32_t phase, const EffectCallBlock* arguments) {
  EffectCallBlock block;
  // Direction and parameter are not taken from the arguments, since CallEffect sets them from the
  // record.
  if (arguments != nullptr) {
    block.oldPixels = arguments->oldPixels;
    block.newPixels = arguments->newPixels;
    block.framePixels = arguments->framePixels;
    block.width = arguments->width;
    block.height = arguments->height;
    block.frame = arguments->frame;
    block.frames = arguments->frames;
  }
  block.size = 64;
  return CallEffect(m_aTransitions.data(), kTransitionCount, kRandomTransition, t, phase, block);
}

int32_t EffectCatalogue::CallCaptionEffect(int effect, uint32_t phase,
                                           const CaptionCallBlock* arguments) {
  CaptionCallBlock block;
  if (arguments != nullptr) {
    block.dc = arguments->dc;
    block.framePixels = arguments->framePixels;
    block.layout = arguments->layout;
    block.glyphs = arguments->glyphs;
    block.glyphCount = arguments->glyphCount;
    block.stageWidth = arguments->stageWidth;
    block.stageHeight = arguments->stageHeight;
    block.step = arguments->step;
    block.stepCount = arguments->stepCount;
    block.fonts = arguments->fonts;
  }
  block.size = 64;
  return CallEffect(m_aCaptionEffects.data(), kCaptionEffectCount, kRandomCaptionEffect, effect,
                    phase, block);
}

// Active words are cleared first so that no record refuses its next Begin; then the generator is
// drawn once per table, transitions first.
void EffectCatalogue::ChooseRandomEffects() {
  for (EffectRecord& record : m_aTransitions) record.active = 0;
  for (CaptionEffectRecord& record : m_aCaptionEffects) record.active = 0;
  ChooseRandomTransition();
  ChooseRandomCaptionEffect();
}

int EffectCatalogue::CountTransitions() { return m_iTransitionCount = kTransitionCount; }
int EffectCatalogue::CountCaptionEffects() { return m_iCaptionCount = kCaptionEffectCount; }

int EffectCatalogue::FirstEffect(int type) {
  if (type == kEffectTypeTransition) {
    m_iTransitionCursor = 0;
    return 0;
  }
  if (type == kEffectTypeCaption) {
    m_iCaptionCursor = 0;
    return 0;
  }
  return -1;
}

// The cursor stays on the last position, so further calls keep giving -1. With 59 counted, 57
// moves to 58 and then the listing ends; with nothing counted the bound is -1 and the first call
// already ends it.
int EffectCatalogue::NextEffect(int type) {
  if (type == kEffectTypeTransition && m_iTransitionCursor < m_iTransitionCount - 1)
    return ++m_iTransitionCursor;
  if (type == kEffectTypeCaption && m_iCaptionCursor < m_iCaptionCount - 1)
    return ++m_iCaptionCursor;
  return -1;
}

int EffectCatalogue::GetEffectInfo(int position, int type, EffectInfo* info) const {
  if (info == nullptr || position < 0) return 0;
  if (type == kEffectTypeTransition && position < m_iTransitionCount)
    return CopyInfo(m_aTransitions[position], info);
  if (type == kEffectTypeCaption && position < m_iCaptionCount)
    return CopyInfo(m_aCaptionEffects[position], info);
  return 0;
}
