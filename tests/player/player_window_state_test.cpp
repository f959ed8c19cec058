/*
 * Checks where the stage lands on screens larger and smaller than itself, and how an auto-reset
 * event hands its signals to waiting threads.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <thread>

#include "player/player_window.h"
#include "player/preparation_thread.h"

namespace {

TEST(StageRect, CentredOnTheScreenTruncating) {
  EXPECT_EQ(StageRectFor(1024, 768), (platform::Rect{112, 84, 912, 684}));
  EXPECT_EQ(StageRectFor(801, 601), (platform::Rect{0, 0, 800, 600}));
  // A screen smaller than the stage gives a negative origin: (640 - 800) / 2 = -80.
  EXPECT_EQ(StageRectFor(640, 480), (platform::Rect{-80, -60, 720, 540}));
}

TEST(AutoResetEvent, EachSignalReleasesOneWaitAndSignalsDoNotPileUp) {
  AutoResetEvent event;
  event.Set();
  event.Set();
  EXPECT_TRUE(event.Wait());
  // The two signals above left one wake-up, already used.
  std::atomic<bool> released{false};
  std::thread waiter([&] {
    event.Wait();
    released = true;
  });
  std::this_thread::sleep_for(std::chrono::milliseconds(50));
  EXPECT_FALSE(released);
  event.Set();
  waiter.join();
  EXPECT_TRUE(released);
  event.Set();
  event.Reset();
  std::thread late([&] { event.Wait(); });
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  event.Set();
  late.join();
}

}  // namespace
