#include "tools/caption_sheet.h"

#include <filesystem>
#include <memory>
#include <vector>

#include "captions/caption_effect_table.h"
#include "film/caption.h"
#include "film/film_item.h"
#include "platform/device_context.h"
#include "platform/frame_presenter.h"
#include "stage/play_captions.h"
#include "stage/stage_canvas.h"
#include "tools/bitmap_font.h"
#include "tools/output_file.h"
#include "tools/png_writer.h"

namespace {

constexpr int kStageWidth = 800;
constexpr int kStageHeight = 600;
constexpr int kShownSteps[] = {8, 16, 24};
constexpr int kThumbScale = 4;
constexpr int kThumbWidth = kStageWidth / kThumbScale;
constexpr int kThumbHeight = kStageHeight / kThumbScale;
constexpr int kLabelScale = 2;
constexpr int kGap = 4;
constexpr int kMargin = 12;
constexpr int kLabelHeight = kGlyphHeight * kLabelScale + 6;
constexpr int kCellWidth = 3 * kThumbWidth + 2 * kGap;
constexpr int kCellHeight = kLabelHeight + kThumbHeight;
constexpr int kColumns = 3;
constexpr int kRows = (kCaptionEffectCount + kColumns - 1) / kColumns;
constexpr int kTitleHeight = kLabelHeight + kMargin;
constexpr int kSheetWidth = kMargin + kColumns * (kCellWidth + kMargin) + kMargin;
constexpr int kSheetHeight = kTitleHeight + kRows * (kCellHeight + kMargin) + kMargin;

// A sample caption of two lines, large enough to read at a quarter of the stage's size.
Caption SampleCaption(int effect) {
  using namespace caption_layout;
  Caption caption;
  caption.m_iEffectId = effect;
  caption.m_strText = "Caption\r\neffects";
  CaptionLayoutBlock& layout = caption.m_Layout;
  SetInt32(layout, kX, 200);
  SetInt32(layout, kY, 170);
  SetFontInt32(layout, kFontHeight, -110);
  SetFontInt32(layout, kFontWeight, 700);
  SetFaceName(layout, "Arial");
  SetInt32(layout, kTextColor, 0x40E0FF);
  SetInt32(layout, kLineSpacing, 100);
  SetInt32(layout, kAlign, kAlignCenter);
  SetInt32(layout, kShadow, 1);
  return caption;
}

// The stage shrunk by averaging 4 x 4 blocks, into the top-down RGB sheet at (x, y).
void PutThumbnail(const platform::Surface& stage, std::vector<uint8_t>& sheet, int x, int y) {
  for (int ty = 0; ty < kThumbHeight; ++ty)
    for (int tx = 0; tx < kThumbWidth; ++tx) {
      unsigned sum[3] = {0, 0, 0};
      for (int dy = 0; dy < kThumbScale; ++dy) {
        const uint8_t* row = stage.Row(stage.Height() - 1 - (ty * kThumbScale + dy));
        for (int dx = 0; dx < kThumbScale; ++dx) {
          const uint8_t* p = row + (tx * kThumbScale + dx) * 3;
          sum[0] += p[2];
          sum[1] += p[1];
          sum[2] += p[0];
        }
      }
      uint8_t* out = sheet.data() + (std::size_t(y + ty) * kSheetWidth + x + tx) * 3;
      for (int c = 0; c < 3; ++c) out[c] = uint8_t(sum[c] / (kThumbScale * kThumbScale));
    }
}

// Thumbnails of the window at the shown steps.
class ThumbnailTaker : public platform::FramePresenter {
 public:
  ThumbnailTaker(const platform::Surface& window, std::vector<uint8_t>& sheet, int x, int y)
      : m_window(window), m_sheet(sheet), m_x(x), m_y(y) {}
  void PresentNow() override {}
  void PresentFrame() override {
    for (int shown = 0; shown < 3; ++shown)
      if (m_step == kShownSteps[shown])
        PutThumbnail(m_window, m_sheet, m_x + shown * (kThumbWidth + kGap), m_y);
    ++m_step;
  }

 private:
  const platform::Surface& m_window;
  std::vector<uint8_t>& m_sheet;
  int m_x, m_y;
  int m_step = 0;
};

struct Canvas {
  platform::Surface window{kStageWidth, kStageHeight};
  StageCanvas canvas{kStageWidth, kStageHeight, kStageWidth, kStageHeight};
};

}  // namespace

bool WriteCaptionSheet(const PictureSource& picture, const std::string& path,
                       const std::vector<std::string>& inputs, std::string& error) {
  auto stage = std::make_unique<Canvas>();
  platform::DeviceContext memory;
  if (!stage->canvas.CreateBuffers(memory)) {
    error = "out of memory";
    return false;
  }
  std::vector<uint8_t> sheet(std::size_t(kSheetWidth) * kSheetHeight * 3, 24);
  const uint8_t white[3] = {235, 235, 235};
  const uint8_t grey[3] = {150, 150, 150};
  DrawLabel(sheet.data(), kSheetWidth, kSheetHeight, kMargin, kMargin,
            "caption effects at steps 8 / 16 / 24 of 32", kLabelScale, grey);
  for (int effect = 0; effect < kCaptionEffectCount; ++effect) {
    const int x = kMargin + (effect % kColumns) * (kCellWidth + kMargin);
    const int y = kTitleHeight + (effect / kColumns) * (kCellHeight + kMargin);
    DrawLabel(sheet.data(), kSheetWidth, kSheetHeight, x, y,
              std::to_string(effect) + " " + CaptionEffectName(effect), kLabelScale, white);
    ThumbnailTaker taker(stage->window, sheet, x, y + kLabelHeight);
    platform::DeviceContext dc(&stage->window, &taker);
    PlayCaptions(stage->canvas, dc, {SampleCaption(effect)}, &picture, ADVANCE_TIMED);
  }
  std::vector<uint8_t> png = EncodePngRgb(sheet.data(), kSheetWidth, kSheetHeight);
  if (png.empty()) {
    error = "cannot encode the sheet for " + path;
    return false;
  }
  if (!WriteOutputFile(path, inputs, png.data(), png.size(), error)) return false;
  return true;
}
