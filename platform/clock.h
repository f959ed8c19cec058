#pragma once
// The time behind the film: item durations, advance timers and the frame period. The player runs
// on the wall clock; an offline renderer or a test drives a clock of its own, so that the same
// film gives the same frames whatever the machine.

#include <cstdint>

namespace platform {

class Clock {
 public:
  virtual ~Clock() = default;
  // Milliseconds since an arbitrary start; never goes back.
  virtual uint64_t NowMilliseconds() const = 0;
};

// The monotonic clock of the machine.
class WallClock final : public Clock {
 public:
  uint64_t NowMilliseconds() const override;
};

// A clock that moves only when told to (tests, offline rendering).
class ManualClock final : public Clock {
 public:
  uint64_t NowMilliseconds() const override { return m_now; }
  void Advance(uint64_t milliseconds) { m_now += milliseconds; }

 private:
  uint64_t m_now = 0;
};

}  // namespace platform
