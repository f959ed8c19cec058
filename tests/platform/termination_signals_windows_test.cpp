// The console's control requests reach the watch instead of ending the process, also those that
// came before the watch started.
#include <windows.h>

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

#include "platform/termination_signals.h"

namespace {

class Requests {
 public:
  void Note() {
    std::lock_guard<std::mutex> lock(m_mutex);
    ++m_count;
    m_changed.notify_all();
  }
  // Waits (with a limit that only keeps a broken watch from hanging the run) for `count`.
  bool WaitFor(int count) {
    std::unique_lock<std::mutex> lock(m_mutex);
    return m_changed.wait_for(lock, std::chrono::seconds(20), [&] { return m_count >= count; });
  }
  int Count() {
    std::lock_guard<std::mutex> lock(m_mutex);
    return m_count;
  }

 private:
  std::mutex m_mutex;
  std::condition_variable m_changed;
  int m_count = 0;
};

// Sends a control request to every process of this one's console; the error code when the
// console takes none.
DWORD SendConsoleRequest(DWORD request) {
  if (!AllocConsole() && GetLastError() != ERROR_ACCESS_DENIED) return GetLastError();
  return GenerateConsoleCtrlEvent(request, 0) ? 0 : GetLastError();
}

TEST(TerminationSignalWatch, ConsoleRequestsReachTheWatchAlsoWhenTheyCameBeforeIt) {
  platform::BlockTerminationSignals();
  // Held back until the watch starts.
  if (DWORD error = SendConsoleRequest(CTRL_BREAK_EVENT)) {
    // Under Wine the console of a program started from a Unix process refuses it; Ctrl+C in a
    // terminal (SIGINT) still reaches the handler there.
    GTEST_SKIP() << "the console refuses GenerateConsoleCtrlEvent (error " << error << ")";
  }
  Sleep(100);

  Requests requests;
  platform::TerminationSignalWatch watch;
  ASSERT_TRUE(watch.Start([&] { requests.Note(); }));
  EXPECT_TRUE(requests.WaitFor(1));
  ASSERT_EQ(SendConsoleRequest(CTRL_C_EVENT), 0u);
  EXPECT_TRUE(requests.WaitFor(2));
  watch.Stop();
  EXPECT_EQ(requests.Count(), 2);

  // A stopped watch can start again.
  ASSERT_TRUE(watch.Start([&] { requests.Note(); }));
  ASSERT_EQ(SendConsoleRequest(CTRL_C_EVENT), 0u);
  EXPECT_TRUE(requests.WaitFor(3));
}

TEST(TerminationSignalWatch, StopsWithoutARequestAndStartsAgain) {
  Requests requests;
  platform::TerminationSignalWatch watch;
  ASSERT_TRUE(watch.Start([&] { requests.Note(); }));
  watch.Stop();
  watch.Stop();
  ASSERT_TRUE(watch.Start([&] { requests.Note(); }));
  EXPECT_EQ(requests.Count(), 0);
}

}  // namespace
