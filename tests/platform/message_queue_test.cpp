/*
 * Posts messages, invalidates targets and sets timers, then compares what a recording target
 * received with the expected order and number. Tests on the manual clock advance time by hand and
 * then drain the queue, so their timers do not depend on how fast the machine runs. Two tests use
 * the wall clock and GetMessage instead, because they check that a waiting loop gets its message.
 * The queue holds plain pointers to its targets, so a target's messages have to be delivered or
 * forgotten while it still exists.
 */
#include "platform/message_queue.h"

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace {

using platform::Message;
using platform::MessageQueue;

// Both lists grow together, so the same index in each belongs to one message. The returned 7 is
// not checked by these tests.
struct Recorder : platform::MessageTarget {
  std::vector<uint32_t> seen;
  std::vector<uintptr_t> wParams;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
    seen.push_back(message);
    wParams.push_back(wParam);
    return 7;
  }
};

// Stops at the first false, which means nothing is left to dispatch or a quit is waiting.
void DrainAll(MessageQueue& queue) {
  while (queue.DispatchOnePending()) {
  }
}

TEST(MessageQueue, PostedMessagesComeBeforePaintsAndPaintsBeforeTimers) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  // The work is queued in the reverse of the expected order, with the timer already due before the
  // paint and the key arrive. Only ranking by kind, not by arrival, can give the expected list.
  queue.SetTimer(&window, 11, 500);
  clock.Advance(500);
  queue.Invalidate(&window, true);
  queue.Post(&window, platform::kMessageKeyDown, 34);
  DrainAll(queue);
  std::vector<uint32_t> expected = {platform::kMessageKeyDown, platform::kMessageEraseBackground,
                                    platform::kMessagePaint, platform::kMessageTimer};
  EXPECT_EQ(window.seen, expected);
  // A timer message carries its timer's id in wParam.
  EXPECT_EQ(window.wParams.back(), 11u);
}

TEST(MessageQueue, TimersComeDueOnTheClockOncePerIntervalAndAreNotMadeUp) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  queue.SetTimer(&window, 12, 100);
  clock.Advance(99);
  DrainAll(queue);
  EXPECT_TRUE(window.seen.empty());
  // The clock now stands at 499, past the due times 100, 200, 300 and 400, yet one drain gives one
  // tick. At 599 the next is due, whether the interval is counted from a due time or from the
  // delivery.
  clock.Advance(400);  // four intervals late: still one tick
  DrainAll(queue);
  EXPECT_EQ(window.seen.size(), 1u);
  clock.Advance(100);
  DrainAll(queue);
  EXPECT_EQ(window.seen.size(), 2u);
  EXPECT_TRUE(queue.KillTimer(&window, 12));
  // The result tells whether there was a timer to remove, so the second call gives false.
  EXPECT_FALSE(queue.KillTimer(&window, 12));
  clock.Advance(1000);
  DrainAll(queue);
  EXPECT_EQ(window.seen.size(), 2u);
}

TEST(MessageQueue, SettingATimerAgainRestartsItsInterval) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  queue.SetTimer(&window, 11, 500);
  clock.Advance(400);
  // Replaces the timer set at 0, which would have come due at 500. The new one runs from 400 to
  // 900, so the drain at 800 finds nothing and the one at 900 finds a single tick.
  queue.SetTimer(&window, 11, 500);
  clock.Advance(400);
  DrainAll(queue);
  EXPECT_TRUE(window.seen.empty());
  clock.Advance(100);
  DrainAll(queue);
  EXPECT_EQ(window.seen.size(), 1u);
}

TEST(MessageQueue, ATimerProcedureRunsInsteadOfTheTimerMessage) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  std::vector<uint32_t> calls;
  queue.SetTimer(&window, 911, 250, [&](uint32_t id) { calls.push_back(id); });
  clock.Advance(250);
  DrainAll(queue);
  EXPECT_TRUE(window.seen.empty());
  EXPECT_EQ(calls, std::vector<uint32_t>{911});
}

TEST(MessageQueue, PaintsOfOneTargetMergeAndUpdateDeliversThemAtOnce) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  queue.Invalidate(&window, false);
  // The merged paint keeps the erase request although the first call did not ask for it. Update
  // delivers both messages without the loop, and the later drain must find nothing left.
  queue.Invalidate(&window, true);
  queue.Update(&window);
  std::vector<uint32_t> expected = {platform::kMessageEraseBackground, platform::kMessagePaint};
  EXPECT_EQ(window.seen, expected);
  DrainAll(queue);
  EXPECT_EQ(window.seen.size(), 2u);
}

TEST(MessageQueue, AForgottenTargetLosesItsMessagesPaintsAndTimers) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder gone, stays;
  queue.Post(&gone, platform::kMessageUser);
  queue.Post(&stays, platform::kMessageUser);
  queue.Invalidate(&gone, true);
  queue.SetTimer(&gone, 11, 10);
  // Forgetting comes before the clock passes the timer's interval of 10, so a surviving timer
  // would fire in the drain. The other target's message shows that only one target was cleared.
  queue.Forget(&gone);
  clock.Advance(100);
  DrainAll(queue);
  EXPECT_TRUE(gone.seen.empty());
  EXPECT_EQ(stays.seen.size(), 1u);
  EXPECT_FALSE(queue.HasTimer(&gone, 11));
}

TEST(MessageQueue, DispatchingOnePendingMessageLeavesTheQuitForTheLoop) {
  platform::ManualClock clock;
  MessageQueue queue(clock);
  Recorder window;
  queue.PostQuit(0);
  // False here must not consume the quit: GetMessage still has to find it, fill in the message and
  // return false to end the loop.
  EXPECT_FALSE(queue.DispatchOnePending());
  Message message;
  EXPECT_FALSE(queue.GetMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageQuit);
  EXPECT_EQ(queue.ExitCode(), 0);
}

TEST(MessageQueue, APostFromAnotherThreadWakesTheWaitingLoop) {
  platform::WallClock clock;
  MessageQueue queue(clock);
  Recorder window;
  // The quit is posted after the user message, so the loop dispatches that message before
  // GetMessage returns false.
  std::thread poster([&] {
    queue.Post(&window, platform::kMessageUser, 5);
    queue.PostQuit(3);
  });
  Message message;
  while (queue.GetMessage(&message)) queue.Dispatch(message);
  poster.join();
  EXPECT_EQ(window.seen, std::vector<uint32_t>{platform::kMessageUser});
  EXPECT_EQ(queue.ExitCode(), 3);
}

TEST(MessageQueue, TheLoopWakesForATimerOnTheWallClock) {
  platform::WallClock clock;
  MessageQueue queue(clock);
  Recorder window;
  // Nothing else is queued, so GetMessage can return only when the timer comes due. It hands the
  // tick back as a message, not yet dispatched.
  queue.SetTimer(&window, 1, 20);
  Message message;
  ASSERT_TRUE(queue.GetMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageTimer);
  EXPECT_EQ(message.wParam, 1u);
}

}  // namespace

TEST(MessageQueue, BoundQueueServesOnlyItsOwnThread) {
  platform::ManualClock clock;
  {
    MessageQueue queue(clock);
    EXPECT_EQ(MessageQueue::OfThisThread(), nullptr);
    queue.BindToThisThread();
    EXPECT_EQ(MessageQueue::OfThisThread(), &queue);
    // Starts out non-null, so a null afterwards proves that the other thread looked and found no
    // queue of its own.
    MessageQueue* seenElsewhere = &queue;
    std::thread([&] { seenElsewhere = MessageQueue::OfThisThread(); }).join();
    EXPECT_EQ(seenElsewhere, nullptr);
  }
  // The queue ended with the inner scope, and its binding must go with it or this thread would
  // keep a dangling pointer.
  EXPECT_EQ(MessageQueue::OfThisThread(), nullptr);
}
