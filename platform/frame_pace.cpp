/*
 * Sleeps until a frame is due, one period after the last.
 */
#include "platform/frame_pace.h"

#include <chrono>
#include <thread>

#include "platform/frame_presenter.h"

namespace platform {

void FramePace::WaitForNextFrame() {
  if (!m_haveFrame) {
    m_lastFrame = m_clock.NowMilliseconds();
    m_haveFrame = true;
    return;
  }
  uint64_t due = m_lastFrame + kFramePeriodMilliseconds;
  uint64_t now = m_clock.NowMilliseconds();
  if (now < due) std::this_thread::sleep_for(std::chrono::milliseconds(due - now));
  now = m_clock.NowMilliseconds();
  // With 140 due, waking at 150 records 140, so small delays do not add up; waking at 190 records
  // 190.
  m_lastFrame = now > due + kFramePeriodMilliseconds ? now : due;
}

}  // namespace platform
