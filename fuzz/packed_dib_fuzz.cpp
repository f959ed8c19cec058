// Rendering a packed bitmap onto the stage: the header, colour table and pixels come from the
// input, as do the display size (first two bytes, signed) and so the stretch and the crop.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/stage_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  static platform::Surface window(16, 12);
  static platform::DeviceContext dc(&window);
  static StageCanvas canvas(16, 12, 16, 12);
  static const int created = canvas.CreateBuffers(dc);
  if (!created) return 0;
  const int displayWidth = static_cast<int8_t>(data[0]);
  const int displayHeight = static_cast<int8_t>(data[1]);
  std::vector<uint8_t> packed(data + 2, data + size);
  canvas.RenderPackedDib(packed, displayWidth, displayHeight, canvas.NewBuffer());
  canvas.Present(dc, -3, 5, StageCanvas::PresentSource::kFrameBuffer);
  return 0;
}
