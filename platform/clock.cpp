/*
 * Reads the steady clock, which changes to the system time never turn back.
 */
#include "platform/clock.h"

#include <chrono>

namespace platform {

uint64_t WallClock::NowMilliseconds() const {
  using namespace std::chrono;
  // Part milliseconds are dropped: 1.9 ms gives 1.
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

}  // namespace platform
