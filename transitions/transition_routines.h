#pragma once
// Every transition routine of the transition table. Each lives in its family's folder of
// transitions/routines/, one file per routine with the helpers it shares beside it.

#include "transitions/transition_call_block.h"

// Sliding and sweeping.
int32_t PushTransition(uint32_t phase, EffectCallBlock* block);
int32_t CoverTransition(uint32_t phase, EffectCallBlock* block);
int32_t WipeTransition(uint32_t phase, EffectCallBlock* block);
int32_t StretchTransition(uint32_t phase, EffectCallBlock* block);
int32_t BlindsTransition(uint32_t phase, EffectCallBlock* block);
int32_t DoorsTransition(uint32_t phase, EffectCallBlock* block);
int32_t ClockTransition(uint32_t phase, EffectCallBlock* block);
int32_t PinwheelTransition(uint32_t phase, EffectCallBlock* block);
int32_t CutTransition(uint32_t phase, EffectCallBlock* block);
int32_t CrossFadeTransition(uint32_t phase, EffectCallBlock* block);

// Pixels and particles.
int32_t WhiteoutTransition(uint32_t phase, EffectCallBlock* block);
int32_t BurnTransition(uint32_t phase, EffectCallBlock* block);
int32_t RandomBlocksTransition(uint32_t phase, EffectCallBlock* block);
int32_t ShatterTransition(uint32_t phase, EffectCallBlock* block);
int32_t FineShatterTransition(uint32_t phase, EffectCallBlock* block);
int32_t ParticlesTransition(uint32_t phase, EffectCallBlock* block);
int32_t ImplodeTransition(uint32_t phase, EffectCallBlock* block);
int32_t ImplodeExplodeTransition(uint32_t phase, EffectCallBlock* block);

// Perspective, fold and turn.
int32_t SwingTransition(uint32_t phase, EffectCallBlock* block);
int32_t TurnAroundVerticalTransition(uint32_t phase, EffectCallBlock* block);
int32_t TurnAroundHorizontalTransition(uint32_t phase, EffectCallBlock* block);
int32_t PendulumTransition(uint32_t phase, EffectCallBlock* block);
int32_t CornerFoldTransition(uint32_t phase, EffectCallBlock* block);
int32_t ScallopRiseTransition(uint32_t phase, EffectCallBlock* block);

// Bending, rolling and curling pages.
int32_t CurvedPageTransition(uint32_t phase, EffectCallBlock* block);
int32_t CurvedPageVerticalTransition(uint32_t phase, EffectCallBlock* block);
int32_t PageRollTransition(uint32_t phase, EffectCallBlock* block);
int32_t QuadPageRollTransition(uint32_t phase, EffectCallBlock* block);
int32_t PageCurlTransition(uint32_t phase, EffectCallBlock* block);
int32_t QuadPageCurlTransition(uint32_t phase, EffectCallBlock* block);

// Every routine's working state and preset cursor back to how a fresh program finds them; for
// tests, which run many uses in one process.
void ResetTransitionRoutines();
