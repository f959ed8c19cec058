#pragma once
// The small box that shows how far unpacking has come: the label, a bar from 0 to 100 and the
// percentage, shown over the host window and on the screen at once whenever it changes, although
// the window thread is busy unpacking.

#include <memory>
#include <string>

#include "platform/desktop_window.h"
#include "platform/progress_dialog.h"

class ProgressBox {
 public:
  // The label is kept to its first 63 characters.
  explicit ProgressBox(const char* label);
  ~ProgressBox() { DestroyWindow(); }

  // Shows the box on the desktop window (null: the box only keeps its state); a box already
  // shown is taken down first.
  void CreateWindow(platform::DesktopWindow* desktop);
  // Clamps the fraction to 0..1 (NaN counts as 0) and shows its percentage.
  void SetProgress(float fraction);
  // Takes the box down.
  void DestroyWindow();

  int Position() const { return m_iPosition; }
  const std::string& Label() const { return m_strLabel; }
  const std::string& PercentText() const { return m_strPercent; }
  bool HasWindow() const { return m_bHasWindow; }

 private:
  std::string m_strLabel;
  std::string m_strPercent = "0%";
  int m_iPosition = 0;
  bool m_bHasWindow = false;
  std::unique_ptr<platform::ProgressDialog> m_pDialog;
};
