#pragma once
// The message queue of the window thread: posted messages, timers by id, paints, and the input
// that the window layer feeds in. Posting is safe from any thread; everything else belongs to the
// window thread. Timers come due on the queue's clock, so a test or an offline renderer can drive
// them with a clock of its own.

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <functional>
#include <mutex>
#include <vector>

#include "platform/clock.h"
#include "platform/window_messages.h"

namespace platform {

// Where input comes from while the queue waits: the window layer's event loop.
class EventSource {
 public:
  virtual ~EventSource() = default;
  // Waits up to the given time (negative: no limit) for outside events and posts what arrived to
  // the queue. Returns early when Wake is called.
  virtual void WaitForEvents(int timeoutMilliseconds) = 0;
  // Any thread: ends a wait at once.
  virtual void Wake() = 0;
};

// Called in place of a timer message when a timer is set with a procedure.
using TimerProcedure = std::function<void(uint32_t timerId)>;

class MessageQueue {
 public:
  explicit MessageQueue(const Clock& clock);
  ~MessageQueue();
  MessageQueue(const MessageQueue&) = delete;
  MessageQueue& operator=(const MessageQueue&) = delete;

  // Without a source, waits sleep until a post or the next timer.
  void SetEventSource(EventSource* source);
  const Clock& GetClock() const { return m_clock; }

  // Makes this the queue of the calling thread (until it is destroyed), the one that long work on
  // that thread dispatches pending messages from.
  void BindToThisThread();
  // The calling thread's queue, or null.
  static MessageQueue* OfThisThread();

  // Any thread.
  void Post(MessageTarget* target, uint32_t message, uintptr_t wParam = 0, intptr_t lParam = 0);
  void PostQuit(int exitCode);

  // Delivers at once, on the calling (window) thread.
  static intptr_t Send(MessageTarget* target, uint32_t message, uintptr_t wParam = 0,
                       intptr_t lParam = 0);

  // Waits for the next message: posted messages first, then paints, then timers that are due.
  // False when the quit message was taken (its exit code is then ExitCode()).
  bool GetMessage(Message* message);
  // Takes the next message without waiting; false when there is none.
  bool PeekMessage(Message* message);
  // Delivers a message taken from the queue (a timer with a procedure calls the procedure).
  void Dispatch(const Message& message);
  // Removes and delivers at most one pending message; false when there was none. A quit message
  // found here is put back for the message loop.
  bool DispatchOnePending();
  int ExitCode() const { return m_exitCode; }

  // Starts or restarts a timer: a timer message (or the procedure) every interval, at most one
  // pending at a time (a late timer is not made up for). Intervals below 10 ms count as 10 ms.
  void SetTimer(MessageTarget* target, uint32_t timerId, uint32_t intervalMilliseconds,
                TimerProcedure procedure = nullptr);
  // False when no such timer was set.
  bool KillTimer(MessageTarget* target, uint32_t timerId);
  bool HasTimer(MessageTarget* target, uint32_t timerId) const;

  // Marks the target for a paint (with an erase-background message first when asked); paints
  // come after posted messages, one per target.
  void Invalidate(MessageTarget* target, bool erase);
  // Delivers the target's pending paint now, if it has one.
  void Update(MessageTarget* target);

  // A window that goes away: its pending messages, paints and timers go with it.
  void Forget(MessageTarget* target);

 private:
  struct Timer {
    MessageTarget* target;
    uint32_t id;
    uint32_t interval;
    uint64_t due;
    TimerProcedure procedure;
  };
  struct Paint {
    MessageTarget* target;
    bool erase;
  };

  bool TakeLocked(Message* message);
  int MillisecondsToNextTimerLocked() const;
  void DeliverPaint(MessageTarget* target, bool erase);

  const Clock& m_clock;
  EventSource* m_pSource = nullptr;
  mutable std::mutex m_mutex;
  std::condition_variable m_posted;
  std::deque<Message> m_messages;
  std::vector<Paint> m_paints;
  std::vector<Timer> m_timers;
  bool m_quitPending = false;
  int m_exitCode = 0;
};

}  // namespace platform
