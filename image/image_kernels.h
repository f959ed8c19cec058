#pragma once
// The transform, store and colour kernels in use, chosen once from the processor's features.
// Every level gives the same bytes; tests pin a level to compare them.

#include "image/colour_convert.h"
#include "image/idct.h"

enum class KernelLevel { kScalar, kSse2, kAvx2 };

struct ImageKernels {
  KernelLevel level;
  IdctStoreFn idct;          // one block
  IdctStorePairFn idct_pair;  // two blocks
  AssembleRowFn assemble;    // null for the scalar level: pixels go through the double formulas
  PrepareOffsetsFn prepare;
};

const ImageKernels& GetImageKernels();
// The best level this processor runs.
KernelLevel GetBestKernelLevel();
// Pins a level (clamped to what the processor runs); for tests and benchmarks.
void SelectKernelLevel(KernelLevel level);
