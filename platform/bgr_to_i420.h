#pragma once
// Stage frames into what video encoders take: 24-bit blue-green-red rows, bottom-up, into the
// three planes of I420 (full-size luma, chroma halved both ways, rows top-down), with the
// studio-range BT.601 weights. Each chroma sample is the mean of its 2 x 2 pixels (of what there
// is at an odd right or bottom edge).

#include <cstdint>

namespace platform {

struct I420Planes {
  uint8_t* y;
  uint8_t* u;
  uint8_t* v;
  int yStride;
  int uvStride;  // of both chroma planes
};

void BottomUpBgrToI420(const uint8_t* bgr, int stride, int width, int height,
                       const I420Planes& out);

}  // namespace platform
