#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

// Each quarter of the old picture curls up toward its outer corner.
namespace {

// Bottom left, top left, bottom right, top right.
constexpr PageCylinder kQuarters[4] = {{-3, -4, 30}, {-3, 4, 30}, {3, -4, 30}, {3, 4, 30}};

// What the routine keeps from Begin to End.
struct QuadPageCurlState {
  bool begun = false;
  StageView stage;  // pointers and sizes taken at Begin
};

QuadPageCurlState& State() { return RoutineState<QuadPageCurlState>(); }

}  // namespace

int32_t QuadPageCurlTransition(uint32_t phase, EffectCallBlock* block) {
  QuadPageCurlState& kept = State();
  if (phase == EFFECT_BEGIN) {
    PageCurlRenderer().BuildSaturation();
    kept.begun = TakeStageView(block, &kept.stage);
  } else if (phase == EFFECT_END) {
    kept.begun = false;
  } else if (phase == EFFECT_FRAME) {
    if (!kept.begun || block->frames <= 0) {
      ShowComingPicture(block);
      return 0;
    }
    for (int quarter = 0; quarter < 4; ++quarter)
      PageCurlRenderer().Render(PageQuarterRegion(kept.stage, quarter), kQuarters[quarter],
                                block->frame, block->frames);
  }
  return 0;
}
