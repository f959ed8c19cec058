#include "app/progress_box.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/device_context.h"
#include "platform/font.h"
#include "platform/log_font.h"
#include "platform/surface.h"
#include "platform/text_out.h"

namespace {

// The box's layout in dialog units, and their size in pixels for its 9-point face (6 x 14 pixel
// base units: a dialog unit is a quarter of the base width and an eighth of its height).
constexpr int kBoxWidthUnits = 150;
constexpr int kBoxHeightUnits = 32;
constexpr platform::Rect kBarUnits{2, 12, 146, 21};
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
void Fill(platform::Surface& surface, platform::Rect rect, Colour colour) {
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

void Frame(platform::Surface& surface, platform::Rect rect, Colour topLeft, Colour bottomRight) {
  Fill(surface, {rect.left, rect.top, rect.right, rect.top + 1}, topLeft);
  Fill(surface, {rect.left, rect.top, rect.left + 1, rect.bottom}, topLeft);
  Fill(surface, {rect.left, rect.bottom - 1, rect.right, rect.bottom}, bottomRight);
  Fill(surface, {rect.right - 1, rect.top, rect.right, rect.bottom}, bottomRight);
}

}  // namespace

ProgressBox::ProgressBox(const char* label) : m_strLabel(label ? label : "") {
  if (m_strLabel.size() > 63) m_strLabel.resize(63);
}

platform::Rect ProgressBox::BoxRect(int screenWidth, int screenHeight) {
  int width = UnitsX(kBoxWidthUnits), height = UnitsY(kBoxHeightUnits);
  int left = (screenWidth - width) / 2, top = (screenHeight - height) / 2;
  return platform::Rect{left, top, left + width, top + height};
}

void ProgressBox::CreateWindow(platform::DesktopWindow* desktop) {
  DestroyWindow();
  m_pDesktop = desktop;
  m_bHasWindow = true;
  m_iPosition = 0;
  m_strPercent = "0%";
  Draw();
}

void ProgressBox::SetProgress(float fraction) {
  if (fraction > 1.0f) fraction = 1.0f;
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (!m_bHasWindow) return;
  int position = static_cast<int>(fraction * 100.0f);
  // The same percentage draws the same box: a film of many items is not held up by repaints.
  if (position == m_iPosition && m_iPosition != 0) return;
  m_iPosition = position;
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", m_iPosition);
  m_strPercent = text;
  Draw();
}

void ProgressBox::DestroyWindow() {
  if (!m_bHasWindow) return;
  m_bHasWindow = false;
  if (!m_pDesktop) return;
  Fill(m_pDesktop->BackingSurface(), BoxRect(m_pDesktop->Width(), m_pDesktop->Height()), kBlack);
  m_pDesktop->Presenter().PresentNow();
  m_pDesktop = nullptr;
}

void ProgressBox::DrawText(platform::Surface& surface, int left, int top, const std::string& text) {
  if (!m_pFont) {
    platform::LogFont face;
    face.height = -12;  // 9 points
    face.weight = 400;
    std::snprintf(face.faceName.data(), face.faceName.size(), "%s", "Times New Roman");
    m_pFont = platform::Font::Create(face);
    if (!m_pFont) return;
  }
  platform::DeviceContext dc(&surface);
  dc.SelectFont(m_pFont.get());
  dc.SetTextColor(0x000000);
  platform::TextOut(dc, left, top + m_pFont->Metrics().tmAscent, text.c_str(),
                    static_cast<int>(text.size()));
}

void ProgressBox::Draw() {
  if (!m_pDesktop) return;
  platform::Surface& surface = m_pDesktop->BackingSurface();
  platform::Rect box = BoxRect(m_pDesktop->Width(), m_pDesktop->Height());
  Fill(surface, box, kFace);
  Frame(surface, box, kLight, kShadow);
  platform::Rect bar{box.left + UnitsX(kBarUnits.left), box.top + UnitsY(kBarUnits.top),
                     box.left + UnitsX(kBarUnits.right), box.top + UnitsY(kBarUnits.bottom)};
  Frame(surface, bar, kShadow, kLight);
  platform::Rect inside{bar.left + 1, bar.top + 1, bar.right - 1, bar.bottom - 1};
  inside.right = inside.left + inside.Width() * m_iPosition / 100;
  Fill(surface, inside, kBar);
  DrawText(surface, box.left + UnitsX(2), box.top + UnitsY(4), m_strLabel);
  DrawText(surface, box.left + UnitsX(69), box.top + UnitsY(23), m_strPercent);
  m_pDesktop->Presenter().PresentNow();
}
