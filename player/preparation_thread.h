#pragma once
// The thread that prepares the item after the one on the stage, one item ahead, while the film
// plays. It is made before it runs (the player window starts it once its objects exist), paused by
// the sequencer between two preparation attempts, and stopped by the player window's teardown.

#include <condition_variable>
#include <mutex>
#include <thread>

class PlayerWindow;

// An event that releases one wait per signal.
class AutoResetEvent {
 public:
  void Set();
  void Reset();
  // Waits without limit; false never happens here but keeps the callers' failure path honest.
  bool Wait();

 private:
  std::mutex m_mutex;
  std::condition_variable m_signalled;
  bool m_bSet = false;
};

class PreparationThread {
 public:
  explicit PreparationThread(PlayerWindow& window) : m_window(window) {}
  ~PreparationThread() { Join(); }
  PreparationThread(const PreparationThread&) = delete;
  PreparationThread& operator=(const PreparationThread&) = delete;

  // Starts the thread (made suspended until then).
  void Resume();
  // Returns once the thread waits between two attempts (at once when it has ended or never ran);
  // it stays there until ResumeAfterPause.
  void Pause();
  void ResumeAfterPause();
  // Wakes the thread from its idle wait (the run flag was cleared) and waits for its end. False
  // when the thread could not be joined.
  bool Join();

 private:
  void Run();
  // Waits up to the time, or until paused, stopped or woken; handles a pause request.
  void Idle(int milliseconds);

  PlayerWindow& m_window;
  std::thread m_thread;
  std::mutex m_mutex;
  std::condition_variable m_changed;
  bool m_bPauseRequested = false;
  bool m_bPaused = false;
  bool m_bRunning = false;
  bool m_bWake = false;
};
