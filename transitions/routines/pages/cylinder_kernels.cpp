/*
 * Hands out the drawing table for the SIMD level; the two lower levels share a null entry callers
 * must test for.
 */
#include "transitions/routines/pages/cylinder_kernels.h"

#include "platform/cpu_features.h"

namespace {

const CylinderKernels kColumnLoopKernels{nullptr};
const CylinderKernels kAvx2Kernels{DrawCylinderColumnsAvx2};

}  // namespace

const CylinderKernels& GetCylinderKernels() {
  return platform::ForSimdLevel(kColumnLoopKernels, kColumnLoopKernels, kAvx2Kernels);
}
