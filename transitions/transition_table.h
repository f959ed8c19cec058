#pragma once
// The transition table: a film's transition number is the position of its record here, and the
// name of each position is what manifests and listings use. Both are stored in films and
// manifests, so neither may be reordered.

#include "effects/effect_record.h"
#include "transitions/transition_call_block.h"

using EffectRecord = EffectRecordOf<EffectRoutine>;

inline constexpr int kTransitionCount = 59;
inline constexpr int kRandomTransition = 58;

// The fixed contents, kTransitionCount records; the random entry has no routine.
const EffectRecord* TransitionRecords();

// The stable name of a position; null outside the table.
const char* TransitionName(int position);
