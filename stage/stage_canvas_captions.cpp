// The canvas operations of the caption step: the bare picture restored before each step, and the
// caption effects run on the presentation bitmap.
#include <cstring>

#include "captions/caption_effect_routines.h"
#include "platform/blit.h"
#include "stage/stage_canvas.h"

// Lays the bare picture down and runs caption effects over it. RestoreFrame copies the new buffer
// into the frame buffer and from there onto the presentation bitmap, covering captions drawn
// before. The effect methods hand an effect number to the catalogue; Begin and Frame add a call
// block whose device context is the presentation bitmap's.
void StageCanvas::RestoreFrame() {
  if (m_pFramePixels == nullptr) return;
  // Three bytes a pixel without row padding, as CreateBuffers takes only rows of whole 4-byte
  // words: 800 pixels make 2400 bytes.
  std::memcpy(m_pFramePixels, m_pNewPixels,
              std::size_t(m_iStageWidth) * std::size_t(m_iStageHeight) * 3);
  platform::StretchDIBits(*m_pPresentationDC, 0, 0, m_iStageWidth, m_iStageHeight, 0, 0,
                          m_iStageWidth, m_iStageHeight, m_pFramePixels,
                          m_FrameHeader.bmiHeader.biSizeImage, m_FrameHeader);
}

int StageCanvas::BeginCaptionEffect(int effect) {
  if (effect < 0) return 0;
  CaptionCallBlock block;
  block.dc = m_pPresentationDC.get();
  block.framePixels = m_pFramePixels;
  block.stageWidth = m_iStageWidth;
  block.stageHeight = m_iStageHeight;
  block.step = 0;
  block.stepCount = 100;
  m_Catalogue.CallCaptionEffect(effect, EFFECT_BEGIN, &block);
  return 1;
}

void StageCanvas::CaptionEffectFrame(int effect, const Glyph* glyphs, int count,
                                     CaptionLayoutBlock* layout, int step, int steps,
                                     platform::FontCache* fonts) {
  if (m_pPresentationDC == nullptr) return;
  CaptionCallBlock block;
  block.dc = m_pPresentationDC.get();
  block.layout = layout;
  block.glyphs = glyphs;
  block.glyphCount = count;
  block.stageWidth = m_iStageWidth;
  block.stageHeight = m_iStageHeight;
  block.step = step;
  block.stepCount = steps;
  block.fonts = fonts;
  if (effect < 0 || effect >= kCaptionEffectCount) {
    PlainCaption(EFFECT_FRAME, &block);
    return;
  }
  m_Catalogue.CallCaptionEffect(effect, EFFECT_FRAME, &block);
}

int StageCanvas::EndCaptionEffect(int effect) {
  if (effect < 0) return 0;
  // No call block comes with End, so an effect's routine must not read one then.
  m_Catalogue.CallCaptionEffect(effect, EFFECT_END, nullptr);
  return 1;
}
