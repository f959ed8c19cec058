#include "player/preparation_thread.h"

#include <chrono>

#include "player/player_window.h"

namespace {
constexpr int kIdleMilliseconds = 100;
// A failed attempt is tried again soon, but not in a tight loop that takes a whole processor.
constexpr int kRetryMilliseconds = 10;
}  // namespace

void AutoResetEvent::Set() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bSet = true;
  }
  m_signalled.notify_one();
}

void AutoResetEvent::Reset() {
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bSet = false;
}

bool AutoResetEvent::Wait() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_signalled.wait(lock, [this] { return m_bSet; });
  m_bSet = false;
  return true;
}

void PreparationThread::Resume() {
  std::lock_guard<std::mutex> lock(m_mutex);
  if (m_thread.joinable()) return;
  m_bRunning = true;
  m_thread = std::thread([this] { Run(); });
}

void PreparationThread::Pause() {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_bPauseRequested = true;
  m_changed.notify_all();
  m_changed.wait(lock, [this] { return m_bPaused || !m_bRunning; });
}

void PreparationThread::ResumeAfterPause() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bPauseRequested = false;
  }
  m_changed.notify_all();
}

bool PreparationThread::Join() {
  {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_bWake = true;
    m_bPauseRequested = false;
  }
  m_changed.notify_all();
  if (!m_thread.joinable()) return true;
  if (m_thread.get_id() == std::this_thread::get_id()) return false;
  m_thread.join();
  return true;
}

void PreparationThread::Idle(int milliseconds) {
  std::unique_lock<std::mutex> lock(m_mutex);
  m_changed.wait_for(lock, std::chrono::milliseconds(milliseconds),
                     [this] { return m_bPauseRequested || m_bWake; });
  m_bWake = false;
  if (m_bPauseRequested) {
    m_bPaused = true;
    m_changed.notify_all();
    m_changed.wait(lock, [this] { return !m_bPauseRequested || !m_window.m_bThreadRun; });
    m_bPaused = false;
  }
}

void PreparationThread::Run() {
  PlayerWindow& w = m_window;
  // At the end of a film that does not loop the thread stays, idle: Page Up may still step back,
  // and its wait for the prepared event is released once when the end is reached.
  bool endSignalled = false;
  while (w.m_bThreadRun) {
    // Between two attempts: the only place a pause takes effect.
    Idle(0);
    if (!w.m_bThreadRun) break;
    if (w.m_bPrepared == 1 || w.m_pDocument->GetItemCount() == 0) {
      Idle(kIdleMilliseconds);
      continue;
    }
    FilmItem next = w.m_pDocument->GetItem(w.m_CurrentItem.m_iIndex + 1);
    if (next.m_iIndex == -1) {
      if (!w.m_bLoop) {
        if (!endSignalled) w.m_hPreparedEvent->Set();
        endSignalled = true;
        Idle(kIdleMilliseconds);
        continue;
      }
      next = w.m_pDocument->GetItem(1);
    }
    endSignalled = false;
    int result = w.PrepareItem(next);
    if (result == 1) {
      w.m_iNextCount = next.m_iIndex;
      w.m_bPrepared = 1;
    }
    w.m_hPreparedEvent->Set();
    if (result != 1) Idle(kRetryMilliseconds);
  }
  std::lock_guard<std::mutex> lock(m_mutex);
  m_bRunning = false;
  m_changed.notify_all();
}
