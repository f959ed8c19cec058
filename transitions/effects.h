#pragma once
// The two effect tables (transitions and caption effects), the catalogue that counts, lists and
// refills their random entries, and the dispatchers that call a record's routine for one phase.
// Everything here belongs to the player window's thread.

#include <cstdint>

#include "captions/caption_effect_routines.h"
#include "transitions/effect_routine.h"

template <typename Routine>
struct EffectRecordOf {
  char name[129];
  char description[512];
  int32_t id;
  uint32_t reserved;
  Routine routine;  // null in a random entry until the catalogue fills it
  uint16_t direction;
  int32_t parameter;
  uint32_t active;  // 1 from a Begin call until the matching End
};

using EffectRecord = EffectRecordOf<EffectRoutine>;
using CaptionEffectRecord = EffectRecordOf<CaptionEffectRoutine>;

inline constexpr int kTransitionCount = 59;
inline constexpr int kRandomTransition = 58;
inline constexpr int kCaptionEffectCount = 28;
inline constexpr int kRandomCaptionEffect = 27;

// The process-wide tables, indexed by the numbers films store.
EffectRecord* TransitionTable();
CaptionEffectRecord* CaptionEffectTable();

inline constexpr int kEffectTypeTransition = 1;
inline constexpr int kEffectTypeCaption = 2;
inline constexpr uint32_t kEffectInfoName = 1;
inline constexpr uint32_t kEffectInfoDescription = 2;

struct EffectInfo {
  uint32_t flags;  // kEffectInfoName, kEffectInfoDescription: what to copy
  uint32_t reserved;
  char name[128];
  char description[512];
};

class EffectCatalogue {
 public:
  // Clears every active word and fills both random entries from the generator.
  void ChooseRandomEffects();

  int CountTransitions();
  int CountCaptionEffects();
  // The listing cursor of a type: FirstEffect gives 0, NextEffect each further position, -1 at the
  // end or for an unknown type.
  int FirstEffect(int type);
  int NextEffect(int type);
  // 1 when the position lies inside the counted table of the type.
  int GetEffectInfo(int position, int type, EffectInfo* info) const;

 private:
  int32_t m_iTransitionCursor = 0;
  int32_t m_iCaptionCursor = 0;
  int32_t m_iTransitionCount = 0;  // 0 until counted: nothing can be listed before
  int32_t m_iCaptionCount = 0;
};

// A new copy for a random entry: routine, direction and parameter of a record drawn from the
// effects before it, with one draw of the generator.
void ChooseRandomTransition();
void ChooseRandomCaptionEffect();

// Calls the routine of record t for one phase. Arguments (when given) supply the pixel pointers,
// sizes and frame numbers; the record supplies direction and parameter. Begin on an active record,
// End on an inactive one, a number outside the table or a record without routine: 0, no call.
int32_t CallTransition(int t, uint32_t phase, const EffectCallBlock* arguments);
int32_t CallCaptionEffect(int effect, uint32_t phase, const CaptionCallBlock* arguments);
