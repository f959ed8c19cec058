#pragma once
// The life the page routines share: Begin builds the renderer's saturation and takes the stage;
// Frame renders the cylinders (the coming picture where Begin found no stage); End lets go. The
// whole-stage routines take the next of their presets at each End.

#include <cstdint>

#include "transitions/routines/common/stage_view.h"
#include "transitions/routines/pages/cylinder_renderer.h"
#include "transitions/transition_call_block.h"

struct PageRoutineState {
  int32_t cursor = 0;  // kept for the program's life
  bool begun = false;
  StageView stage;  // pointers and sizes taken at Begin
};

// The whole stage around one cylinder, presets[cursor].
int32_t RunWholePage(uint32_t phase, EffectCallBlock* block, PageCylinderRenderer& renderer,
                     PageRoutineState& kept, const PageCylinder* presets, int32_t presetCount);

// Each quarter of the stage around its own cylinder (bottom left, top left, bottom right, top
// right).
int32_t RunQuarteredPage(uint32_t phase, EffectCallBlock* block, PageCylinderRenderer& renderer,
                         PageRoutineState& kept, const PageCylinder (&quarters)[4]);
