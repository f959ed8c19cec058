// Decodes arbitrary bytes as a picture on the fast path and the plain path; both must agree and
// neither may read or write out of bounds or hang.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "fuzz/memory_stream.h"
#include "image/dib.h"
#include "image/jpeg_decoder.h"
#include "platform/cpu_features.h"

namespace {

struct Outcome {
  int ok = 0;
  std::vector<uint8_t> bitmap;
};

Outcome Decode(const uint8_t* data, size_t size, bool reference) {
  Outcome outcome;
  std::FILE* stream = OpenMemoryStream(data, size);
  if (!stream) return outcome;
  {
    JpegDecoder decoder(stream);
    decoder.SetReferenceMode(reference);
    decoder.SetClearPlanes(true);
    // Keeps each run small; bigger frames fail as if memory had run out.
    decoder.SetPlaneMemoryLimit(3u << 20);
    outcome.ok = decoder.DecodeStream();
    int h = 0, v = 0;
    if (outcome.ok && decoder.GetChromaReplication(&h, &v)) {
      CDib dib;
      if (dib.BuildFromPlanes(
              decoder.GetComponent(0).GetPlane(), decoder.GetComponent(1).GetPlane(),
              decoder.GetComponent(2).GetPlane(), h, v, decoder.GetWidth(), decoder.GetHeight())) {
        outcome.bitmap.assign(dib.GetData(), dib.GetData() + dib.GetSize());
        std::vector<uint8_t> packed = dib.CopyPackedDib();
        if (packed.size() + 14 != dib.GetSize()) std::abort();
      }
    }
  }
  std::fclose(stream);
  return outcome;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  // The level of the run (BRONTAVEL_SIMD caps it) against the plain kernels.
  static const platform::SimdLevel level = platform::GetSimdLevel();
  platform::PinSimdLevel(level);
  Outcome fast = Decode(data, size, false);
  platform::PinSimdLevel(platform::SimdLevel::kScalar);
  Outcome plain = Decode(data, size, true);
  platform::PinSimdLevel(level);
  if (fast.ok != plain.ok || fast.bitmap != plain.bitmap) {
    std::fprintf(stderr, "fast and plain decodes differ\n");
    std::abort();
  }
  return 0;
}
