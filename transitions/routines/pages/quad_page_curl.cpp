#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_routines.h"

// Each quarter of the old picture curls up toward its outer corner.
namespace {

// Bottom left, top left, bottom right, top right.
constexpr PageCylinder kQuarters[4] = {{-3, -4, 30}, {-3, 4, 30}, {3, -4, 30}, {3, 4, 30}};

bool g_begun = false;
StageView g_stage;  // pointers and sizes taken at Begin

}  // namespace

int32_t QuadPageCurlTransition(uint32_t phase, EffectCallBlock* block) {
  if (phase == EFFECT_BEGIN) {
    PageCurlRenderer().BuildSaturation();
    g_begun = TakeStageView(block, &g_stage);
  } else if (phase == EFFECT_END) {
    g_begun = false;
  } else if (phase == EFFECT_FRAME) {
    if (!g_begun || block->frames <= 0) {
      ShowComingPicture(block);
      return 0;
    }
    for (int quarter = 0; quarter < 4; ++quarter)
      PageCurlRenderer().Render(PageQuarterRegion(g_stage, quarter), kQuarters[quarter],
                                block->frame, block->frames);
  }
  return 0;
}
