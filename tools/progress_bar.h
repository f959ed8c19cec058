#pragma once
// A progress bar on standard error, when it is a terminal: items and frames
// done and the time left, redrawn a few times a second on one line.

#include <chrono>
#include <cstdint>

#include "tools/film_export.h"

class ProgressBar final : public ExportProgress {
 public:
  ProgressBar();
  ~ProgressBar() override;  // ends the line
  void Update(int item, int items, std::uint64_t frame, std::uint64_t frames) override;

 private:
  bool m_terminal = false;
  bool m_drawn = false;
  std::chrono::steady_clock::time_point m_start;
  std::chrono::steady_clock::time_point m_lastDraw;
};
