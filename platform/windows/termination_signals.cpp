#include "platform/termination_signals.h"

#include <windows.h>

#include <climits>
#include <thread>

namespace platform {
namespace {

// The console's control requests (Ctrl+C, Ctrl+Break, closing the console, logging off, shutting
// down) arrive on a thread of the system's, through a handler that takes no context: they are
// counted on one semaphore, which the watch takes them from. Requests that come before a watch
// starts wait there, as held-back signals do.
class ConsoleRequests {
 public:
  static ConsoleRequests& Get() {
    // Never destroyed: the system's thread may still be inside the handler while the process
    // ends.
    static ConsoleRequests* requests = new ConsoleRequests;
    return *requests;
  }
  HANDLE Arrived() const { return m_arrived; }

 private:
  ConsoleRequests() : m_arrived(CreateSemaphoreA(nullptr, 0, LONG_MAX, nullptr)) {
    SetConsoleCtrlHandler(&ConsoleRequests::Handle, TRUE);
  }

  static BOOL WINAPI Handle(DWORD request) {
    switch (request) {
      case CTRL_C_EVENT:
      case CTRL_BREAK_EVENT:
        ReleaseSemaphore(Get().m_arrived, 1, nullptr);
        return TRUE;
      case CTRL_CLOSE_EVENT:
      case CTRL_LOGOFF_EVENT:
      case CTRL_SHUTDOWN_EVENT:
        ReleaseSemaphore(Get().m_arrived, 1, nullptr);
        // Returning would end the process at once; waiting here lets the clean-up run and end it
        // (the system still ends it after its own time limit).
        Sleep(INFINITE);
        return TRUE;
      default:
        return FALSE;
    }
  }

  HANDLE m_arrived;
};

}  // namespace

class TerminationSignalWatch::Watcher {
 public:
  std::thread thread;
  HANDLE stop = nullptr;
};

void BlockTerminationSignals() { ConsoleRequests::Get(); }

TerminationSignalWatch::TerminationSignalWatch() : m_pWatcher(std::make_unique<Watcher>()) {}

TerminationSignalWatch::~TerminationSignalWatch() { Stop(); }

bool TerminationSignalWatch::Start(std::function<void()> onSignal) {
  Watcher& watcher = *m_pWatcher;
  HANDLE arrived = ConsoleRequests::Get().Arrived();
  watcher.stop = CreateEventA(nullptr, TRUE, FALSE, nullptr);
  if (!arrived || !watcher.stop) {
    Stop();
    return false;
  }
  watcher.thread = std::thread([&watcher, arrived, onSignal = std::move(onSignal)] {
    // The stop event comes first, so that a stop is never taken for a request.
    HANDLE handles[2] = {watcher.stop, arrived};
    for (;;) {
      DWORD woken = WaitForMultipleObjects(2, handles, FALSE, INFINITE);
      if (woken == WAIT_OBJECT_0 + 1) {
        onSignal();
      } else {
        return;
      }
    }
  });
  return true;
}

void TerminationSignalWatch::Stop() {
  Watcher& watcher = *m_pWatcher;
  if (watcher.thread.joinable()) {
    SetEvent(watcher.stop);
    watcher.thread.join();
  }
  if (watcher.stop) CloseHandle(watcher.stop);
  watcher.stop = nullptr;
}

}  // namespace platform
