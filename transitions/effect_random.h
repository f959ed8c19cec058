#pragma once
// The one pseudo-random generator of the player window's thread, shared by the effect tables and
// the effect routines: state 1 until seeded, state = state * 214013 + 2531011, value
// (state >> 16) & 32767.

#include <cstdint>

int EffectRand();
void EffectSeed(uint32_t seed);
// Milliseconds since the process started: the seed that some routines take at Begin.
uint32_t EffectClockMs();
