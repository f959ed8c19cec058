#pragma once
// A device context draws on one surface at a time. A memory device context starts with no surface
// and gets one selected into it; the window's device context draws on the window's backing
// surface. Coordinates given to a device context count rows from the top, as on the screen; the
// surfaces themselves are stored bottom-up.

#include <cstdint>

#include "platform/clip_region.h"
#include "platform/frame_presenter.h"

namespace platform {

class Font;
class Surface;

enum class StretchMode { kBlackOnWhite = 1, kColorOnColor = 3 };

class DeviceContext {
 public:
  // A memory device context with nothing selected.
  DeviceContext() = default;
  // A device context on a surface it does not own (the window's backing surface).
  explicit DeviceContext(Surface* surface) : m_pSurface(surface) {}
  // The window's device context: what is drawn on the surface reaches the display through the
  // presenter.
  DeviceContext(Surface* surface, FramePresenter* presenter)
      : m_pSurface(surface), m_pPresenter(presenter) {}

  // Selects a surface (or none) and returns the one selected before.
  Surface* SelectObject(Surface* surface) {
    Surface* previous = m_pSurface;
    m_pSurface = surface;
    return previous;
  }
  Surface* SelectedSurface() const { return m_pSurface; }

  // Stretching always samples the nearest source pixel; the mode is kept for the callers that set
  // and restore it.
  StretchMode SetStretchBltMode(StretchMode mode) {
    StretchMode previous = m_stretchMode;
    m_stretchMode = mode;
    return previous;
  }
  StretchMode GetStretchBltMode() const { return m_stretchMode; }

  // Text: the font the context draws with (not owned), the colour (a COLORREF 0x00BBGGRR) and the
  // region drawing is limited to. The context keeps its own copy of a selected region; none
  // selects no clipping.
  Font* SelectFont(Font* font) {
    Font* previous = m_pFont;
    m_pFont = font;
    return previous;
  }
  Font* SelectedFont() const { return m_pFont; }
  uint32_t SetTextColor(uint32_t color) {
    uint32_t previous = m_textColor;
    m_textColor = color;
    return previous;
  }
  uint32_t GetTextColor() const { return m_textColor; }
  void SelectClipRegion(const ClipRegion* region) { m_clip = region ? *region : ClipRegion(); }
  const ClipRegion& GetClipRegion() const { return m_clip; }

  // An animation frame has been drawn: on a window, it goes to the display at the frame pace; on a
  // memory device context, nothing happens.
  void PresentFrame() {
    if (m_pPresenter) m_pPresenter->PresentFrame();
  }
  // A paint has been drawn: on a window, it goes to the display at once.
  void PresentNow() {
    if (m_pPresenter) m_pPresenter->PresentNow();
  }

 private:
  Surface* m_pSurface = nullptr;
  FramePresenter* m_pPresenter = nullptr;
  StretchMode m_stretchMode = StretchMode::kBlackOnWhite;
  Font* m_pFont = nullptr;
  uint32_t m_textColor = 0;
  ClipRegion m_clip;
};

}  // namespace platform
