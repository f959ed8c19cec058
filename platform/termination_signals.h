#pragma once
// Interrupt and terminate requests from outside (Ctrl+C, kill, closing the console, logging off)
// end the program through the same clean-up as the user's Escape. The requests are held back from
// every thread and taken by one watching thread, so that no work runs in a signal handler.

#include <functional>
#include <memory>

namespace platform {

// Holds the requests back from the calling thread and every thread it creates afterwards: call it
// first thing in main, before any thread exists.
void BlockTerminationSignals();

class TerminationSignalWatch {
 public:
  TerminationSignalWatch();
  ~TerminationSignalWatch();
  TerminationSignalWatch(const TerminationSignalWatch&) = delete;
  TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

  // Calls onSignal (on the watching thread) for every request that arrives. False when the watch
  // could not be set up.
  bool Start(std::function<void()> onSignal);
  void Stop();

 private:
  class Watcher;
  std::unique_ptr<Watcher> m_pWatcher;
};

}  // namespace platform
