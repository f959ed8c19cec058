#pragma once
// Ctrl+C (SIGINT, and SIGTERM) while a long command runs: noted instead of
// ending the process, so that the command stops at its next step and removes
// what it had half written.

class InterruptWatch {
 public:
  InterruptWatch();   // takes over both signals
  ~InterruptWatch();  // gives them back
  InterruptWatch(const InterruptWatch&) = delete;
  InterruptWatch& operator=(const InterruptWatch&) = delete;

  bool Interrupted() const;

 private:
  void (*m_previousInt)(int) = nullptr;
  void (*m_previousTerm)(int) = nullptr;
};
