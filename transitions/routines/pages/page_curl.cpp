#include "transitions/routines/common/routine_state.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

// The old picture curls away around a cylinder; each use takes the next preset.
namespace {

constexpr int32_t kPresetCount = 14;
constexpr PageCylinder kPresets[kPresetCount] = {
    {2, 1, 30},  {-4, -3, 40}, {1, 3, 20}, {2, -1, 50}, {3, 5, 25},  {-7, -1, 30}, {1, 1, 40},
    {7, -1, 30}, {3, 1, 60},   {1, 1, 20}, {3, 5, 40},  {7, -1, 30}, {2, 6, 35},   {10, 1, 25},
};

// What the routine keeps from Begin to End.
struct PageCurlState {
  int32_t cursor = 0;  // kept for the program's life
  bool begun = false;
  StageView stage;  // pointers and sizes taken at Begin
};

PageCurlState& State() { return RoutineState<PageCurlState>(); }

}  // namespace

int32_t PageCurlTransition(uint32_t phase, EffectCallBlock* block) {
  PageCurlState& kept = State();
  if (phase == EFFECT_BEGIN) {
    PageCurlRenderer().BuildSaturation();
    kept.begun = TakeStageView(block, &kept.stage);
  } else if (phase == EFFECT_END) {
    kept.begun = false;
    kept.cursor = (kept.cursor + 1) % kPresetCount;
  } else if (phase == EFFECT_FRAME) {
    if (!kept.begun || block->frames <= 0) {
      ShowComingPicture(block);
      return 0;
    }
    PageCurlRenderer().Render(PageStageRegion(kept.stage), kPresets[kept.cursor], block->frame,
                              block->frames);
  }
  return 0;
}
