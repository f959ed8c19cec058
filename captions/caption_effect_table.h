#pragma once
// The caption effect table: a caption's effect number is the position of its record here, and
// the name of each position is what manifests and listings use. Both are stored in films and
// manifests, so neither may be reordered.

#include "captions/caption_call_block.h"
#include "effects/effect_record.h"

using CaptionEffectRecord = EffectRecordOf<CaptionEffectRoutine>;

inline constexpr int kCaptionEffectCount = 28;
inline constexpr int kRandomCaptionEffect = 27;

// The fixed contents, kCaptionEffectCount records; the random entry has no routine.
const CaptionEffectRecord* CaptionEffectRecords();

// The stable name of a position; null outside the table.
const char* CaptionEffectName(int position);
