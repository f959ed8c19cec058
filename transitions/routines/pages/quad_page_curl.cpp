#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/page_routine.h"
#include "transitions/transition_routines.h"

// Each quarter of the old picture curls up toward its outer corner.
namespace {

// Bottom left, top left, bottom right, top right.
constexpr PageCylinder kQuarters[4] = {{-3, -4, 30}, {-3, 4, 30}, {3, -4, 30}, {3, 4, 30}};

// Its own working state, apart from the other page routines'.
struct QuadPageCurlState : PageRoutineState {};

}  // namespace

int32_t QuadPageCurlTransition(uint32_t phase, EffectCallBlock* block) {
  return RunQuarteredPage(phase, block, PageCurlRenderer(), RoutineState<QuadPageCurlState>(),
                          kQuarters);
}
