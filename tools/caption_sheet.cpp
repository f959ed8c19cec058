/*
 * Plays one sample caption through every caption effect and gathers three small pictures of each
 * into a contact sheet. WriteCaptionSheet gives each effect a fresh ThumbnailTaker, attached to
 * the device context that PlayCaptions draws through; each frame presented there may copy the
 * window into the sheet. Window and canvas are shared by all effects, while the step count starts
 * again with each taker.
 */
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
#include "tools/contact_sheet.h"

namespace {

constexpr int kStageWidth = ContactSheet::kStageWidth;
constexpr int kStageHeight = ContactSheet::kStageHeight;
constexpr int kShownSteps[] = {8, 16, 24};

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

// Thumbnails of the window at the shown steps.
class ThumbnailTaker : public platform::FramePresenter {
 public:
  ThumbnailTaker(const platform::Surface& window, ContactSheet& sheet, int cell)
      : m_window(window), m_sheet(sheet), m_cell(cell) {}
  // Left empty so that only PresentFrame moves the step count.
  void PresentNow() override {}
  void PresentFrame() override {
    for (int shown = 0; shown < 3; ++shown)
      if (m_step == kShownSteps[shown]) m_sheet.PutThumbnail(m_cell, shown, m_window);
    // Counted after the comparison, so the first presented frame is step 0 and the thumbnail for
    // step 8 is taken on the ninth call.
    ++m_step;
  }

 private:
  // Both are references: the window and the sheet must outlive the taker.
  const platform::Surface& m_window;
  ContactSheet& m_sheet;
  int m_cell;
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
  ContactSheet sheet(kCaptionEffectCount, "caption effects at steps 8 / 16 / 24 of 32");
  // The effect count must stay within the name table, since CaptionEffectName returns null beyond
  // it and a null cannot be appended to a string.
  for (int effect = 0; effect < kCaptionEffectCount; ++effect) {
    sheet.LabelCell(effect, std::to_string(effect) + " " + CaptionEffectName(effect));
    ThumbnailTaker taker(stage->window, sheet, effect);
    platform::DeviceContext dc(&stage->window, &taker);
    PlayCaptions(stage->canvas, dc, {SampleCaption(effect)}, &picture, ADVANCE_TIMED);
  }
  return sheet.Write(path, inputs, error);
}
