/*
 * Groups the kernels into one constant table per SIMD level and returns the one that
 * platform::ForSimdLevel picks.
 */
#include "image/image_kernels.h"

#include "platform/cpu_features.h"

namespace {

// Gives the scalar level the pair signature, so callers need no special case.
void IdctStorePairScalar(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                         const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  IdctStoreScalar(first, out_first, stride_first);
  IdctStoreScalar(second, out_second, stride_second);
}

const ImageKernels kScalarKernels{IdctStoreScalar, IdctStorePairScalar, nullptr,
                                  PrepareOffsetsScalar, nullptr};
const ImageKernels kSse2Kernels{IdctStoreSse2, IdctStorePairSse2, AssembleRowSse2,
                                PrepareOffsetsScalar, nullptr};
// Single blocks still use the SSE2 transform; this is the only table with a convert444 kernel.
const ImageKernels kAvx2Kernels{IdctStoreSse2, IdctStorePairAvx2, AssembleRowAvx2,
                                PrepareOffsetsAvx2, ConvertRow444Avx2};

}  // namespace

const ImageKernels& GetImageKernels() {
  return platform::ForSimdLevel(kScalarKernels, kSse2Kernels, kAvx2Kernels);
}
