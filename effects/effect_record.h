#pragma once
// One record of an effect table, for either family: the routine that draws the effect with the
// direction and parameter handed to it. One routine serves several records.

#include <cstdint>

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

template <typename Routine>
constexpr EffectRecordOf<Routine> MakeEffectRecord(int32_t id, Routine routine, uint16_t direction,
                                                   int32_t parameter) {
  return EffectRecordOf<Routine>{{}, {}, id, 0, routine, direction, parameter, 0};
}
