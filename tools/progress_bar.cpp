/*
 * Draws and redraws one text line on standard error by returning to its start with a carriage
 * return. Update decides whether a draw is due and records it in m_drawn, which the destructor
 * reads so that a line is ended only if one was begun.
 */
#include "tools/progress_bar.h"

#include <unistd.h>

#include <cstdio>
#include <string>

namespace {

constexpr int kBarWidth = 30;
constexpr auto kRedraw = std::chrono::milliseconds(100);

}  // namespace

ProgressBar::ProgressBar()
    : m_terminal(::isatty(STDERR_FILENO) == 1), m_start(std::chrono::steady_clock::now()) {}

ProgressBar::~ProgressBar() {
  if (m_drawn) std::fputc('\n', stderr);
}

void ProgressBar::Update(int item, int items, std::uint64_t frame, std::uint64_t frames) {
  if (!m_terminal || frames == 0) return;
  const auto now = std::chrono::steady_clock::now();
  // The first draw and the last frame of a run pass whatever the clock says, so the bar can reach
  // its full length.
  if (m_drawn && now - m_lastDraw < kRedraw && frame < frames) return;
  m_lastDraw = now;
  m_drawn = true;
  const double done = static_cast<double>(frame) / static_cast<double>(frames);
  const int filled = static_cast<int>(done * kBarWidth);
  const double elapsed = std::chrono::duration<double>(now - m_start).count();
  // With 30 s gone and a quarter done, 30 / 0.25 - 30 leaves 90 s, printed as 1:30. Nothing done
  // gives 0 instead of a division by zero.
  const long left = done > 0 ? static_cast<long>(elapsed / done - elapsed + 0.5) : 0;
  std::string bar(static_cast<std::size_t>(filled), '#');
  bar.resize(kBarWidth, '.');
  std::fprintf(stderr, "\r[%s] item %d/%d  frame %llu/%llu  %ld:%02ld left ", bar.c_str(), item,
               items, static_cast<unsigned long long>(frame),
               static_cast<unsigned long long>(frames), left / 60, left % 60);
  std::fflush(stderr);
}
