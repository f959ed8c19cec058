#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

// The old picture rolls up like a page around a cylinder; each use takes the next preset.
namespace {

constexpr int32_t kPresetCount = 13;
constexpr PageCylinder kPresets[kPresetCount] = {
    {2, 1, 50},  {-4, 3, 175}, {5, -3, 200}, {-2, 1, 50}, {1, 1, 75},   {2, -1, 100}, {-3, 1, 175},
    {7, -1, 75}, {3, 1, 125},  {-5, 1, 75},  {2, 1, 100}, {-2, 1, 100}, {10, 1, 200},
};

// What the routine keeps from Begin to End.
struct PageRollState {
  int32_t cursor = 0;  // kept for the program's life
  bool begun = false;
  StageView stage;  // pointers and sizes taken at Begin
};

PageRollState& State() { return RoutineState<PageRollState>(); }

}  // namespace

int32_t PageRollTransition(uint32_t phase, EffectCallBlock* block) {
  PageRollState& kept = State();
  if (phase == EFFECT_BEGIN) {
    PageRollRenderer().BuildSaturation();
    kept.begun = TakeStageView(block, &kept.stage);
  } else if (phase == EFFECT_END) {
    kept.begun = false;
    kept.cursor = (kept.cursor + 1) % kPresetCount;
  } else if (phase == EFFECT_FRAME) {
    if (!kept.begun || block->frames <= 0) {
      ShowComingPicture(block);
      return 0;
    }
    PageRollRenderer().Render(PageStageRegion(kept.stage), kPresets[kept.cursor], block->frame,
                              block->frames);
  }
  return 0;
}
