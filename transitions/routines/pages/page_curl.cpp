#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/page_routine.h"
#include "transitions/transition_routines.h"

// The old picture curls away around a cylinder; each use takes the next preset.
namespace {

constexpr int32_t kPresetCount = 14;
constexpr PageCylinder kPresets[kPresetCount] = {
    {2, 1, 30},  {-4, -3, 40}, {1, 3, 20}, {2, -1, 50}, {3, 5, 25},  {-7, -1, 30}, {1, 1, 40},
    {7, -1, 30}, {3, 1, 60},   {1, 1, 20}, {3, 5, 40},  {7, -1, 30}, {2, 6, 35},   {10, 1, 25},
};

// Its own working state, apart from the other page routines'.
struct PageCurlState : PageRoutineState {};

}  // namespace

int32_t PageCurlTransition(uint32_t phase, EffectCallBlock* block) {
  return RunWholePage(phase, block, PageCurlRenderer(), RoutineState<PageCurlState>(), kPresets,
                      kPresetCount);
}
