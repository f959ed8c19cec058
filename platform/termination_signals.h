#pragma once
// Interrupt and terminate requests from outside (Ctrl+C, kill) end the program through the same
// clean-up as the user's Escape. The signals are held back from every thread and taken by one
// watching thread, so that no work runs in a signal handler.

#include <functional>
#include <thread>

namespace platform {

// Holds the signals back from the calling thread and every thread it creates afterwards: call it
// first thing in main, before any thread exists.
void BlockTerminationSignals();

class TerminationSignalWatch {
 public:
  TerminationSignalWatch() = default;
  ~TerminationSignalWatch();
  TerminationSignalWatch(const TerminationSignalWatch&) = delete;
  TerminationSignalWatch& operator=(const TerminationSignalWatch&) = delete;

  // Calls onSignal (on the watching thread) for every request that arrives. False when the watch
  // could not be set up.
  bool Start(std::function<void()> onSignal);
  void Stop();

 private:
  std::thread m_thread;
  int m_signalFd = -1;
  int m_stopFd = -1;
};

}  // namespace platform
