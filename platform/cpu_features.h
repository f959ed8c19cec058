#pragma once
// What the processor running the program offers beyond the baseline instruction set.

namespace platform {

struct CpuFeatures {
  bool sse2 = false;
  bool avx2 = false;
};

const CpuFeatures& GetCpuFeatures();

}  // namespace platform
