#include <algorithm>
#include <cstdio>
#include <string>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/log_font.h"
#include "platform/progress_dialog.h"
#include "platform/rect.h"
#include "platform/surface.h"
#include "platform/text_out.h"

namespace platform {
namespace {

// The box's layout in dialog units, and their size in pixels for its 9-point face (6 x 14 pixel
// base units: a dialog unit is a quarter of the base width and an eighth of its height).
constexpr int kBoxWidthUnits = 150;
constexpr int kBoxHeightUnits = 32;
constexpr Rect kBarUnits{2, 12, 146, 21};
int UnitsX(int units) { return units * 6 / 4; }
int UnitsY(int units) { return units * 14 / 8; }

struct Colour {
  uint8_t r, g, b;
};
constexpr Colour kFace{192, 192, 192};
constexpr Colour kLight{255, 255, 255};
constexpr Colour kShadow{128, 128, 128};
constexpr Colour kBar{0, 0, 128};
constexpr Colour kBlack{0, 0, 0};

// Fills a rectangle given top-down on the bottom-up surface, clipped to it.
void Fill(Surface& surface, Rect rect, Colour colour) {
  int left = std::max(rect.left, 0), right = std::min(rect.right, surface.Width());
  int top = std::max(rect.top, 0), bottom = std::min(rect.bottom, surface.Height());
  for (int y = top; y < bottom; ++y) {
    uint8_t* row = surface.Row(surface.Height() - 1 - y);
    for (int x = left; x < right; ++x) {
      row[x * 3] = colour.b;
      row[x * 3 + 1] = colour.g;
      row[x * 3 + 2] = colour.r;
    }
  }
}

void Frame(Surface& surface, Rect rect, Colour topLeft, Colour bottomRight) {
  Fill(surface, {rect.left, rect.top, rect.right, rect.top + 1}, topLeft);
  Fill(surface, {rect.left, rect.top, rect.left + 1, rect.bottom}, topLeft);
  Fill(surface, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
  Fill(surface, {rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
}

// The box drawn on the desktop window's surface, in the middle of the screen, and put on the
// screen at once.
class DrawnProgressDialog final : public ProgressDialog {
 public:
  DrawnProgressDialog(DesktopWindow& desktop, const char* label)
      : m_desktop(desktop), m_label(label ? label : "") {
    Draw();
  }
  ~DrawnProgressDialog() override {
    // Black where the box was: the host window's own colour.
    Fill(m_desktop.BackingSurface(), BoxRect(), kBlack);
    m_desktop.Presenter().PresentNow();
  }

  void SetPosition(int position, const char* percentText) override {
    m_position = std::clamp(position, 0, 100);
    m_percent = percentText ? percentText : "";
    Draw();
  }

 private:
  Rect BoxRect() const {
    int width = UnitsX(kBoxWidthUnits), height = UnitsY(kBoxHeightUnits);
    int left = (m_desktop.Width() - width) / 2, top = (m_desktop.Height() - height) / 2;
    return Rect{left, top, left + width, top + height};
  }

  void DrawText(Surface& surface, int left, int top, const std::string& text) {
    if (!m_font) {
      LogFont face;
      face.height = -12;  // 9 points
      face.weight = 400;
      std::snprintf(face.faceName.data(), face.faceName.size(), "%s", "Times New Roman");
      m_font = Font::Create(face);
      if (!m_font) return;
    }
    DeviceContext dc(&surface);
    dc.SelectFont(m_font.get());
    dc.SetTextColor(0x000000);
    TextOut(dc, left, top + m_font->Metrics().tmAscent, text.c_str(),
            static_cast<int>(text.size()));
  }

  void Draw() {
    Surface& surface = m_desktop.BackingSurface();
    Rect box = BoxRect();
    Fill(surface, box, kFace);
    Frame(surface, box, kLight, kShadow);
    Rect bar{box.left + UnitsX(kBarUnits.left), box.top + UnitsY(kBarUnits.top),
             box.left + UnitsX(kBarUnits.right), box.top + UnitsY(kBarUnits.bottom)};
    Frame(surface, bar, kShadow, kLight);
    Rect inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
    inside.right = inside.left + inside.Width() * m_position / 100;
    Fill(surface, inside, kBar);
    DrawText(surface, box.left + UnitsX(2), box.top + UnitsY(4), m_label);
    DrawText(surface, box.left + UnitsX(69), box.top + UnitsY(23), m_percent);
    m_desktop.Presenter().PresentNow();
  }

  DesktopWindow& m_desktop;
  std::string m_label;
  std::string m_percent = "0%";
  int m_position = 0;
  std::unique_ptr<Font> m_font;
};

}  // namespace

std::unique_ptr<ProgressDialog> OpenProgressDialog(DesktopWindow& desktop, const char* label) {
  return std::make_unique<DrawnProgressDialog>(desktop, label);
}

}  // namespace platform
