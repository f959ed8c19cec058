#include "transitions/routines/common/routine_state.h"

#include "transitions/transition_routines.h"

namespace {

// The first slot made; each slot links to the one made before it.
RoutineStateSlot*& FirstSlot() {
  static RoutineStateSlot* first = nullptr;
  return first;
}

}  // namespace

RoutineStateSlot::RoutineStateSlot() : m_next(FirstSlot()) { FirstSlot() = this; }

void ResetTransitionRoutines() {
  for (RoutineStateSlot* slot = FirstSlot(); slot; slot = slot->m_next) slot->Reset();
}
