#include "image/image_kernels.h"

#include <atomic>

#include "platform/cpu_features.h"

namespace {

void IdctStorePairScalar(const int16_t* first, uint8_t* out_first, std::ptrdiff_t stride_first,
                         const int16_t* second, uint8_t* out_second, std::ptrdiff_t stride_second) {
  IdctStoreScalar(first, out_first, stride_first);
  IdctStoreScalar(second, out_second, stride_second);
}

const ImageKernels kScalarKernels{KernelLevel::kScalar, IdctStoreScalar, IdctStorePairScalar, nullptr, PrepareOffsetsScalar};
const ImageKernels kSse2Kernels{KernelLevel::kSse2, IdctStoreSse2, IdctStorePairSse2, AssembleRowSse2, PrepareOffsetsScalar};
const ImageKernels kAvx2Kernels{KernelLevel::kAvx2, IdctStoreSse2, IdctStorePairAvx2, AssembleRowAvx2, PrepareOffsetsAvx2};

const ImageKernels* KernelsFor(KernelLevel level) {
  switch (level) {
    case KernelLevel::kAvx2: return &kAvx2Kernels;
    case KernelLevel::kSse2: return &kSse2Kernels;
    case KernelLevel::kScalar: break;
  }
  return &kScalarKernels;
}

std::atomic<const ImageKernels*> g_selected{nullptr};

}  // namespace

KernelLevel GetBestKernelLevel() {
  const platform::CpuFeatures& cpu = platform::GetCpuFeatures();
  if (cpu.avx2) return KernelLevel::kAvx2;
  if (cpu.sse2) return KernelLevel::kSse2;
  return KernelLevel::kScalar;
}

const ImageKernels& GetImageKernels() {
  const ImageKernels* kernels = g_selected.load(std::memory_order_acquire);
  if (!kernels) {
    kernels = KernelsFor(GetBestKernelLevel());
    g_selected.store(kernels, std::memory_order_release);
  }
  return *kernels;
}

void SelectKernelLevel(KernelLevel level) {
  if (static_cast<int>(level) > static_cast<int>(GetBestKernelLevel())) level = GetBestKernelLevel();
  g_selected.store(KernelsFor(level), std::memory_order_release);
}
