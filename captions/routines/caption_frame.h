#pragma once
// What every caption routine does around its drawing in a Frame call: the caption's font selected
// into the presentation device context (from the showing's fonts, or made for this call), glyphs
// drawn on their baseline in the caption's colour with its shadow, and the previous font put back.

#include <memory>

#include "captions/caption_arithmetic.h"
#include "captions/caption_call_block.h"
#include "captions/glyph.h"
#include "platform/device_context.h"
#include "platform/font.h"

// Draws one character: the code's byte, or its lead and trail bytes, with its left edge at x and
// its baseline at y; with shadow first in black at (x + 2, y + 2). The text colour stays set.
int32_t DrawGlyph(platform::DeviceContext& dc, int32_t x, int32_t y, uint16_t code, uint32_t color,
                  int32_t shadow);

// True when the call is a Frame call with everything a routine reads.
bool IsDrawableFrame(uint32_t phase, const CaptionCallBlock* block);

class CaptionFrame {
 public:
  explicit CaptionFrame(const CaptionCallBlock& block);
  ~CaptionFrame();
  CaptionFrame(const CaptionFrame&) = delete;
  CaptionFrame& operator=(const CaptionFrame&) = delete;

  // False when no font could be had: nothing is drawn.
  bool Ready() const { return m_pFont != nullptr; }
  // Glyph i with its baseline point at (x, y) on the stage.
  void Draw(int i, int32_t x, int32_t y);
  // Glyph i at its place: the block's origin plus its own offset.
  void DrawInPlace(int i);

 private:
  const CaptionCallBlock& m_block;
  std::unique_ptr<platform::Font> m_pOwnFont;
  platform::Font* m_pFont = nullptr;
  platform::Font* m_pPreviousFont = nullptr;
  uint32_t m_color = 0;
  int32_t m_shadow = 0;
};

// The layout's fields that the routines read.
struct CaptionBox {
  int32_t x, y, w, h;
};
CaptionBox BoxOf(const CaptionCallBlock& block);

// The eased progress k = p * (2 - p), p = s / t, in doubles.
double EasedProgress(const CaptionCallBlock& block);

// Where the block enters from for an edge direction (1 top, 4 right, 16 bottom, 64 left); its own
// place for any other direction.
void EntryPoint(const CaptionCallBlock& block, const CaptionBox& box, int32_t* sx, int32_t* sy);
