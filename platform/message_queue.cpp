/*
 * Merges posted messages, quit, paints and timers into one sequence for the window thread.
 * TakeLocked sets the priority, and GetMessage repeats it, waiting between tries on the event
 * source if there is one, else on the condition variable. Calls that add work change the lists
 * under the mutex, then signal both kinds of wait after releasing it. Dispatch and Update deliver
 * with the mutex released, so handlers may post, invalidate or set timers themselves.
 */
#include "platform/message_queue.h"

#include <algorithm>
#include <limits>

namespace platform {

namespace {
constexpr uint32_t kShortestTimerInterval = 10;
thread_local MessageQueue* t_threadQueue = nullptr;
}  // namespace

MessageQueue::MessageQueue(const Clock& clock) : m_clock(clock) {}

MessageQueue::~MessageQueue() {
  // Another queue may have been bound since, and its binding must stay. The pointer is per thread,
  // so a bound queue has to be destroyed on its own thread.
  if (t_threadQueue == this) t_threadQueue = nullptr;
}

void MessageQueue::BindToThisThread() { t_threadQueue = this; }

MessageQueue* MessageQueue::OfThisThread() { return t_threadQueue; }

void MessageQueue::SetEventSource(EventSource* source) {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_pSource = source;
}

void MessageQueue::Post(MessageTarget* target, uint32_t message, uintptr_t wParam,
                        intptr_t lParam) {
  EventSource* source;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_messages.push_back(Message{target, message, wParam, lParam});
    source = m_pSource;
  }
  m_posted.notify_all();
  if (source) source->Wake();
}

void MessageQueue::PostQuit(int exitCode) {
  EventSource* source;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    // Quit is a flag, not a queue entry: a second call before it is taken just replaces the exit
    // code.
    m_quitPending = true;
    m_exitCode = exitCode;
    source = m_pSource;
  }
  m_posted.notify_all();
  if (source) source->Wake();
}

intptr_t MessageQueue::Send(MessageTarget* target, uint32_t message, uintptr_t wParam,
                            intptr_t lParam) {
  return target ? target->HandleMessage(message, wParam, lParam) : 0;
}

// The caller holds m_mutex. Paint and timer messages are made here on demand, never stored in
// m_messages.
bool MessageQueue::TakeLocked(Message* message) {
  if (!m_messages.empty()) {
    *message = m_messages.front();
    m_messages.pop_front();
    return true;
  }
  // Quit comes after the posted messages but ahead of paints and timers. The flag stays set here;
  // GetMessage and PeekMessage clear it.
  if (m_quitPending) {
    *message = Message{nullptr, kMessageQuit, static_cast<uintptr_t>(m_exitCode), 0};
    return true;
  }
  if (!m_paints.empty()) {
    Paint paint = m_paints.front();
    m_paints.erase(m_paints.begin());
    // The erase request rides on wParam of the paint; Dispatch turns it into its own message.
    *message = Message{paint.target, kMessagePaint, paint.erase ? 1u : 0u, 0};
    return true;
  }
  uint64_t now = m_clock.NowMilliseconds();
  Timer* earliest = nullptr;
  for (Timer& timer : m_timers) {
    if (timer.due <= now && (!earliest || timer.due < earliest->due)) earliest = &timer;
  }
  if (!earliest) return false;
  // Counted from now, not from the old due time: a 100 ms timer due at 1000 but taken at 1250 is
  // next due at 1350, and the ticks missed between are dropped.
  earliest->due = now + earliest->interval;
  *message = Message{earliest->target, kMessageTimer, earliest->id, 0};
  return true;
}

// Gives -1 without timers (wait with no limit), 0 when one is already due, else the time left: due
// at 1500 with the clock at 1480 gives 20. The caller holds m_mutex.
int MessageQueue::MillisecondsToNextTimerLocked() const {
  if (m_timers.empty()) return -1;
  uint64_t now = m_clock.NowMilliseconds();
  uint64_t next = std::numeric_limits<uint64_t>::max();
  for (const Timer& timer : m_timers) next = std::min(next, timer.due);
  if (next <= now) return 0;
  return static_cast<int>(std::min<uint64_t>(next - now, std::numeric_limits<int>::max()));
}

bool MessageQueue::GetMessage(Message* message) {
  std::unique_lock<std::mutex> lock(m_mutex);
  // A wait may end early or for no reason; the loop then simply tries again with a fresh time-out.
  while (!TakeLocked(message)) {
    int timeout = MillisecondsToNextTimerLocked();
    if (EventSource* source = m_pSource) {
      // The source posts what arrives, and Post takes this same mutex, so holding it here would
      // deadlock.
      lock.unlock();
      source->WaitForEvents(timeout);
      lock.lock();
    } else if (timeout < 0) {
      m_posted.wait(lock);
    } else {
      m_posted.wait_for(lock, std::chrono::milliseconds(timeout));
    }
  }
  if (message->message == kMessageQuit) {
    m_quitPending = false;
    return false;
  }
  return true;
}

bool MessageQueue::PeekMessage(Message* message) {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (!TakeLocked(message)) return false;
  // Unlike GetMessage, this returns true for quit, so callers have to check for kMessageQuit
  // themselves.
  if (message->message == kMessageQuit) m_quitPending = false;
  return true;
}

void MessageQueue::Dispatch(const Message& message) {
  switch (message.message) {
    case kMessagePaint:
      DeliverPaint(message.target, message.wParam != 0);
      return;
    case kMessageTimer: {
      TimerProcedure procedure;
      {
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const Timer& timer : m_timers) {
          if (timer.target == message.target && timer.id == message.wParam) {
            // The copy lets the procedure kill or restart its own timer without destroying the
            // function that is running.
            procedure = timer.procedure;
            break;
          }
        }
      }
      if (procedure) {
        procedure(static_cast<uint32_t>(message.wParam));
        return;
      }
      break;
    }
    default:
      break;
  }
  Send(message.target, message.message, message.wParam, message.lParam);
}

bool MessageQueue::DispatchOnePending() {
  Message message;
  if (!PeekMessage(&message)) return false;
  if (message.message == kMessageQuit) {
    // PeekMessage has cleared the flag; setting it again leaves the quit for the outer loop, with
    // the same exit code.
    PostQuit(static_cast<int>(message.wParam));
    return false;
  }
  Dispatch(message);
  return true;
}

void MessageQueue::SetTimer(MessageTarget* target, uint32_t timerId, uint32_t intervalMilliseconds,
                            TimerProcedure procedure) {
  uint32_t interval = std::max(intervalMilliseconds, kShortestTimerInterval);
  EventSource* source;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    uint64_t due = m_clock.NowMilliseconds() + interval;
    auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
      return timer.target == target && timer.id == timerId;
    });
    // Target and id together name a timer. Setting the pair again replaces interval, due time and
    // procedure, so it never has two entries.
    if (found != m_timers.end()) {
      *found = Timer{target, timerId, interval, due, std::move(procedure)};
    } else {
      m_timers.push_back(Timer{target, timerId, interval, due, std::move(procedure)});
    }
    source = m_pSource;
  }
  // A wait in progress measured its time-out without this timer.
  m_posted.notify_all();
  if (source) source->Wake();
}

bool MessageQueue::KillTimer(MessageTarget* target, uint32_t timerId) {
  std::lock_guard<std::mutex> lock(m_mutex);
  auto found = std::find_if(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
    return timer.target == target && timer.id == timerId;
  });
  if (found == m_timers.end()) return false;
  // No queued message needs removing, as timer messages are made only when taken.
  m_timers.erase(found);
  return true;
}

bool MessageQueue::HasTimer(MessageTarget* target, uint32_t timerId) const {
  std::lock_guard<std::mutex> lock(m_mutex);
  return std::any_of(m_timers.begin(), m_timers.end(), [&](const Timer& timer) {
    return timer.target == target && timer.id == timerId;
  });
}

void MessageQueue::Invalidate(MessageTarget* target, bool erase) {
  EventSource* source;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_paints.begin(), m_paints.end(),
                              [&](const Paint& paint) { return paint.target == target; });
    if (found != m_paints.end()) {
      // Requests merge: once one asks for an erase, a later one without it does not cancel that.
      found->erase = found->erase || erase;
    } else {
      m_paints.push_back(Paint{target, erase});
    }
    source = m_pSource;
  }
  m_posted.notify_all();
  if (source) source->Wake();
}

void MessageQueue::Update(MessageTarget* target) {
  bool erase;
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    auto found = std::find_if(m_paints.begin(), m_paints.end(),
                              [&](const Paint& paint) { return paint.target == target; });
    if (found == m_paints.end()) return;
    erase = found->erase;
    // Removed before delivery, so an Invalidate from within the paint handler marks a new paint
    // instead of being lost.
    m_paints.erase(found);
  }
  DeliverPaint(target, erase);
}

void MessageQueue::DeliverPaint(MessageTarget* target, bool erase) {
  if (erase) Send(target, kMessageEraseBackground);
  Send(target, kMessagePaint);
}

// Reaches only what the queue still holds: a message already taken but not yet dispatched keeps
// its target pointer. A pending quit is kept.
void MessageQueue::Forget(MessageTarget* target) {
  std::lock_guard<std::mutex> lock(m_mutex);
  std::erase_if(m_messages, [&](const Message& message) { return message.target == target; });
  std::erase_if(m_paints, [&](const Paint& paint) { return paint.target == target; });
  std::erase_if(m_timers, [&](const Timer& timer) { return timer.target == target; });
}

}  // namespace platform
