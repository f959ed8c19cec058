#pragma once
// The effect catalogue: the two effect tables as this player runs them (active words and random
// entries change; everything else is the fixed contents), their counting and listing, the refill
// of the random entries, and the dispatchers that call a record's routine for one phase.
// Everything here belongs to the player window's thread.

#include <array>
#include <cstdint>

#include "captions/caption_effect_table.h"
#include "transitions/transition_table.h"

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
  // Both tables with their fixed contents, every record inactive and the random entries unset.
  EffectCatalogue();

  // Clears every active word and fills both random entries from the generator.
  void ChooseRandomEffects();
  // A new copy for a random entry: routine, direction and parameter of a record drawn from the
  // effects before it, with one draw of the generator.
  void ChooseRandomTransition();
  void ChooseRandomCaptionEffect();

  int CountTransitions();
  int CountCaptionEffects();
  // The listing cursor of a type: FirstEffect gives 0, NextEffect each further position, -1 at the
  // end or for an unknown type.
  int FirstEffect(int type);
  int NextEffect(int type);
  // 1 when the position lies inside the counted table of the type.
  int GetEffectInfo(int position, int type, EffectInfo* info) const;

  // Calls the routine of record t for one phase. Arguments (when given) supply the pixel
  // pointers, sizes and frame numbers; the record supplies direction and parameter. Begin on an
  // active record, End on an inactive one, a number outside the table or a record without
  // routine: 0, no call.
  int32_t CallTransition(int t, uint32_t phase, const EffectCallBlock* arguments);
  int32_t CallCaptionEffect(int effect, uint32_t phase, const CaptionCallBlock* arguments);

  // The records as they stand; tests and tools look at (and tests replace) them.
  EffectRecord& Transition(int position) { return m_aTransitions[position]; }
  CaptionEffectRecord& CaptionEffect(int position) { return m_aCaptionEffects[position]; }

 private:
  std::array<EffectRecord, kTransitionCount> m_aTransitions;
  std::array<CaptionEffectRecord, kCaptionEffectCount> m_aCaptionEffects;
  int32_t m_iTransitionCursor = 0;
  int32_t m_iCaptionCursor = 0;
  int32_t m_iTransitionCount = 0;  // 0 until counted: nothing can be listed before
  int32_t m_iCaptionCount = 0;
};
