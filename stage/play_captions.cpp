/*
 * Lays out the captions, begins their effects, then draws all of them over the restored frame at
 * each step and finally ends the effects. Layout and every step share one font cache, local to the
 * call.
 */
#include "stage/play_captions.h"

#include <array>
#include <vector>

#include "captions/glyph.h"
#include "captions/layout_caption.h"
#include "film/film_item.h"
#include "platform/device_context.h"
#include "platform/font_cache.h"
#include "platform/key_state.h"
#include "stage/stage_canvas.h"

namespace {

struct LaidOutCaption {
  int effect = 0;
  int count = 0;
  CaptionLayoutBlock layout{};
  std::array<Glyph, kMaxCaptionGlyphs> glyphs;
};

bool PressedSinceLastQuery(int key) {
  return (platform::GetAsyncKeyState(key) & platform::kKeyPressedSinceLastQuery) != 0;
}

// Outside manual mode Page Up and Page Down are not queried, so their pressed bits stay set for
// the next query.
bool UserStops(int advanceMode) {
  return PressedSinceLastQuery(platform::kKeyEscape) ||
         (advanceMode == ADVANCE_MANUAL && (PressedSinceLastQuery(platform::kKeyPageUp) ||
                                            PressedSinceLastQuery(platform::kKeyPageDown)));
}

}  // namespace

void PlayCaptions(StageCanvas& canvas, platform::DeviceContext& dc,
                  const std::list<Caption>& captions, const PictureSource* picture,
                  int advanceMode) {
  if (picture == nullptr) return;
  // One font per description for the whole showing: each glyph is rasterised once.
  platform::FontCache fonts;
  std::vector<LaidOutCaption> shown;
  // Room for the full cap is taken at once, so adding a caption never moves the glyph arrays
  // already filled.
  shown.reserve(kMaxShownCaptions);
  for (const Caption& caption : captions) {
    if (shown.size() == kMaxShownCaptions) break;
    LaidOutCaption& laid = shown.emplace_back();
    laid.layout = caption.m_Layout;
    laid.effect = caption.m_iEffectId;
    laid.count =
        LayoutCaption(laid.layout, caption.m_strText, laid.glyphs.data(), &laid.layout, &fonts);
  }
  for (const LaidOutCaption& laid : shown) canvas.BeginCaptionEffect(laid.effect);

  canvas.PrepareFromScreen(dc, *picture);
  // Both ends count: steps 0 to 32 make 33 frames, the last with step equal to the step count.
  for (int step = 0; step <= kCaptionSteps; ++step) {
    canvas.RestoreFrame();
    for (LaidOutCaption& laid : shown)
      canvas.CaptionEffectFrame(laid.effect, laid.glyphs.data(), laid.count, &laid.layout, step,
                                kCaptionSteps, &fonts);
    canvas.PresentStage(dc);
    dc.PresentFrame();
    // Leaves the loop, not the function, so that the End calls below still run.
    if (UserStops(advanceMode)) break;
  }
  for (const LaidOutCaption& laid : shown) canvas.EndCaptionEffect(laid.effect);
}
