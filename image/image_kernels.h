#pragma once
// The transform, store and colour kernels of the decoder: one table per SIMD level, the level
// chosen by platform/cpu_features.h. Every level gives the same bytes; tests pin a level with
// platform::PinSimdLevel to compare them.

#include "image/colour_kernels.h"
#include "image/idct.h"

struct ImageKernels {
  IdctStoreFn idct;           // one block
  IdctStorePairFn idct_pair;  // two blocks
  AssembleRowFn assemble;     // null for the scalar level: pixels go through the double formulas
  PrepareOffsetsFn prepare;
  ConvertRow444Fn convert444;  // null where the offset rows are as fast
};

// The table of the level in use.
const ImageKernels& GetImageKernels();
