#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/page_routine.h"
#include "transitions/transition_routines.h"

// Each quarter of the old picture rolls up toward its outer corner.
namespace {

// Bottom left, top left, bottom right, top right.
constexpr PageCylinder kQuarters[4] = {{-4, -3, 100}, {-4, 3, 100}, {4, -3, 100}, {4, 3, 100}};

// Its own working state, apart from the other page routines'.
struct QuadPageRollState : PageRoutineState {};

}  // namespace

int32_t QuadPageRollTransition(uint32_t phase, EffectCallBlock* block) {
  return RunQuarteredPage(phase, block, PageRollRenderer(), RoutineState<QuadPageRollState>(),
                          kQuarters);
}
