#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/page_routine.h"
#include "transitions/transition_routines.h"

// The old picture rolls up like a page around a cylinder; each use takes the next preset.
namespace {

constexpr int32_t kPresetCount = 13;
constexpr PageCylinder kPresets[kPresetCount] = {
    {2, 1, 50},  {-4, 3, 175}, {5, -3, 200}, {-2, 1, 50}, {1, 1, 75},   {2, -1, 100}, {-3, 1, 175},
    {7, -1, 75}, {3, 1, 125},  {-5, 1, 75},  {2, 1, 100}, {-2, 1, 100}, {10, 1, 200},
};

// Its own working state, apart from the other page routines'.
struct PageRollState : PageRoutineState {};

}  // namespace

int32_t PageRollTransition(uint32_t phase, EffectCallBlock* block) {
  return RunWholePage(phase, block, PageRollRenderer(), RoutineState<PageRollState>(), kPresets,
                      kPresetCount);
}
