// A caption step from stored TEXT records: the input is up to twelve 356-byte records (the last
// one padded with zeros), laid out and played over a small stage with every step drawn.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <list>
#include <vector>

#include "film/film_item.h"
#include "film/film_records.h"
#include "film/record_layout.h"
#include "image/picture_source.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/play_captions.h"
#include "stage/stage_canvas.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  constexpr std::size_t kRecord = film_record::kCaptionSize;
  static StageCanvas canvas(40, 30, 40, 30);
  static platform::Surface window(40, 30);
  static platform::DeviceContext dc(&window);
  static const int created = canvas.CreateBuffers(dc);
  // A picture that gives no pixels: the stage is black under the captions.
  static const PictureSource picture("/nonexistent/brontavel-fuzz.jpg");
  if (!created) return 0;
  std::list<Caption> captions;
  for (std::size_t at = 0; at < size && captions.size() < 12; at += kRecord) {
    std::vector<unsigned char> record(kRecord, 0);
    std::copy_n(data + at, std::min(kRecord, size - at), record.begin());
    captions.push_back(CaptionFromRecord(record.data()));
  }
  PlayCaptions(canvas, dc, captions, &picture, ADVANCE_TIMED);
  return 0;
}
