#pragma once
// The stage's pixel buffers: the picture that a transition leaves (old), the one it brings (new),
// the frame the routines write, and the presentation bitmap that holds the stage as last composed.
// Also the way to the effect catalogue and the transition engine. Used on the window thread only.

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/bitmap_info.h"
#include "platform/device_context.h"
#include "platform/surface.h"
#include "stage/effect_catalogue.h"

class PictureSource;
struct Glyph;
namespace platform {
class FontCache;
}

class StageCanvas {
 public:
  enum class PresentSource { kFrameBuffer, kPresentation };

  StageCanvas(int screenWidth, int screenHeight, int stageWidth, int stageHeight);
  ~StageCanvas();
  StageCanvas(const StageCanvas&) = delete;
  StageCanvas& operator=(const StageCanvas&) = delete;

  // Counting and listing of the effect tables; without a list only the counts are set.
  int ListTransitions(EffectInfo* list);
  int ListCaptionEffects(EffectInfo* list);

  // Old and new buffer black, frame buffer, presentation bitmap black. 0 when a stage row is not
  // a whole number of 4-byte words or a buffer cannot be allocated; the canvas then has no
  // buffers and draws nothing.
  int CreateBuffers(platform::DeviceContext& dc);

  // Draws a picture into the old or the new buffer, centred on black at the display size. 0 (the
  // buffer left black) when the picture gives no pixels it can draw.
  int RenderPicture(platform::DeviceContext& dc, const PictureSource& picture, int displayWidth,
                    int displayHeight, platform::Surface* target);
  // The same for a packed bitmap: 40-byte header, colour table, pixels.
  int RenderPackedDib(const std::vector<uint8_t>& packed, int displayWidth, int displayHeight,
                      platform::Surface* target);
  // Old buffer := the presentation bitmap, new buffer := the picture.
  int PrepareFromScreen(platform::DeviceContext& dc, const PictureSource& picture);
  int PreparePair(platform::DeviceContext& dc, const PictureSource& oldPicture,
                  const PictureSource& newPicture);

  void Present(platform::DeviceContext& dc, int x, int y, PresentSource source);
  // The presentation bitmap at the stage origin: the stage centred on the screen.
  void PresentStage(platform::DeviceContext& dc);

  // The transition engine. A transition number outside the table or a frame count below 1 puts
  // the new picture up as it is.
  int BeginTransition(int t);
  void TransitionFrame(int t, platform::DeviceContext& dc, int i, int n);
  int EndTransition(int t);

  // The caption step. RestoreFrame puts the bare picture (the new buffer) into the frame buffer
  // and the presentation bitmap; the caption effects then draw on the presentation bitmap. An
  // effect number outside the table has no Begin or End and shows its caption in place; a
  // negative one gives 0 from Begin and End.
  void RestoreFrame();
  int BeginCaptionEffect(int effect);
  void CaptionEffectFrame(int effect, const Glyph* glyphs, int count, CaptionLayoutBlock* layout,
                          int step, int steps, platform::FontCache* fonts);
  int EndCaptionEffect(int effect);

  int ReleaseBuffers();

  int StageWidth() const { return m_iStageWidth; }
  int StageHeight() const { return m_iStageHeight; }
  int StageX() const { return (m_iScreenWidth - m_iStageWidth) / 2; }
  int StageY() const { return (m_iScreenHeight - m_iStageHeight) / 2; }
  platform::Surface* OldBuffer() { return m_pOldBuffer.get(); }
  platform::Surface* NewBuffer() { return m_pNewBuffer.get(); }
  platform::Surface* FrameBuffer() { return m_pFrameBuffer.get(); }
  platform::Surface* PresentationBitmap() { return m_pPresentationBitmap.get(); }
  platform::DeviceContext* PresentationDC() { return m_pPresentationDC.get(); }
  const platform::BitmapInfo& FrameHeader() const { return m_FrameHeader; }
  EffectCatalogue& Catalogue() { return m_Catalogue; }

 private:
  EffectCallBlock Block(int i, int n) const;

  int m_iScreenWidth;
  int m_iScreenHeight;
  int m_iStageWidth;
  int m_iStageHeight;
  uint8_t* m_pOldPixels = nullptr;
  std::unique_ptr<platform::Surface> m_pOldBuffer;
  uint8_t* m_pNewPixels = nullptr;
  std::unique_ptr<platform::Surface> m_pNewBuffer;
  uint8_t* m_pFramePixels = nullptr;
  platform::BitmapInfo m_FrameHeader;
  std::unique_ptr<platform::Surface> m_pFrameBuffer;
  std::unique_ptr<platform::Surface> m_pPresentationBitmap;
  std::unique_ptr<platform::DeviceContext> m_pPresentationDC;
  EffectCatalogue m_Catalogue;
};
