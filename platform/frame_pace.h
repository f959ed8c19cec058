#pragma once
// The steady pace of animation frames: each one is held until one frame period after the previous
// one. A frame that comes late starts the pace afresh instead of being made up for.

#include <cstdint>

#include "platform/clock.h"

namespace platform {

class FramePace {
 public:
  explicit FramePace(const Clock& clock) : m_clock(clock) {}
  // Returns when the next frame may be shown (at once for the first frame).
  void WaitForNextFrame();

 private:
  const Clock& m_clock;
  uint64_t m_lastFrame = 0;
  bool m_haveFrame = false;
};

}  // namespace platform
