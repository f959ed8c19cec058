/*
 * Keeps the progress state and passes it on to a dialog if there is one. SetProgress has an effect
 * only between CreateWindow and DestroyWindow, and the last position stays readable afterwards.
 */
#include "app/progress_box.h"

#include <cstdio>

ProgressBox::ProgressBox(const char* label) : m_strLabel(label ? label : "") {
  if (m_strLabel.size() > 63) m_strLabel.resize(63);
}

void ProgressBox::CreateWindow(platform::DesktopWindow* desktop) {
  DestroyWindow();
  m_bHasWindow = true;
  m_iPosition = 0;
  m_strPercent = "0%";
  if (desktop) m_pDialog = platform::OpenProgressDialog(*desktop, m_strLabel.c_str());
}

void ProgressBox::SetProgress(float fraction) {
  if (fraction > 1.0f) fraction = 1.0f;
  // The negated comparison also catches NaN, which must not reach the conversion to int below.
  if (!(fraction >= 0.0f)) fraction = 0.0f;
  if (!m_bHasWindow) return;
  // The fraction is cut, not rounded: 2 of 3 items give 66.
  int position = static_cast<int>(fraction * 100.0f);
  // The same percentage shows the same box: a film of many items is not held up by repaints.
  if (position == m_iPosition && m_iPosition != 0) return;
  m_iPosition = position;
  char text[16];
  std::snprintf(text, sizeof text, "%d%%", m_iPosition);
  m_strPercent = text;
  if (m_pDialog) m_pDialog->SetPosition(m_iPosition, m_strPercent.c_str());
}

void ProgressBox::DestroyWindow() {
  if (!m_bHasWindow) return;
  m_bHasWindow = false;
  m_pDialog.reset();
}
