#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

// Each quarter of the old picture rolls up toward its outer corner.
namespace {

// Bottom left, top left, bottom right, top right.
constexpr PageCylinder kQuarters[4] = {{-4, -3, 100}, {-4, 3, 100}, {4, -3, 100}, {4, 3, 100}};

// What the routine keeps from Begin to End.
struct QuadPageRollState {
  bool begun = false;
  StageView stage;  // pointers and sizes taken at Begin
};

QuadPageRollState& State() { return RoutineState<QuadPageRollState>(); }

}  // namespace

int32_t QuadPageRollTransition(uint32_t phase, EffectCallBlock* block) {
  QuadPageRollState& kept = State();
  if (phase == EFFECT_BEGIN) {
    PageRollRenderer().BuildSaturation();
    kept.begun = TakeStageView(block, &kept.stage);
  } else if (phase == EFFECT_END) {
    kept.begun = false;
  } else if (phase == EFFECT_FRAME) {
    if (!kept.begun || block->frames <= 0) {
      ShowComingPicture(block);
      return 0;
    }
    for (int quarter = 0; quarter < 4; ++quarter)
      PageRollRenderer().Render(PageQuarterRegion(kept.stage, quarter), kQuarters[quarter],
                                block->frame, block->frames);
  }
  return 0;
}
