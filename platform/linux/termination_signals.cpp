/*
 * Turns SIGINT, SIGTERM and SIGHUP into a callback on an ordinary thread. BlockTerminationSignals
 * has to run before other threads start, since they inherit the mask and an unblocked thread would
 * take the signal's default action instead. Start then opens a signalfd and an eventfd, and its
 * thread polls both until Stop writes to the eventfd and joins it.
 */
#include "platform/termination_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>
#include <thread>

namespace platform {
namespace {

sigset_t TerminationSet() {
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGINT);
  sigaddset(&set, SIGTERM);
  sigaddset(&set, SIGHUP);
  return set;
}

}  // namespace

class TerminationSignalWatch::Watcher {
 public:
  std::thread thread;
  int signalFd = -1;
  int stopFd = -1;
};

void BlockTerminationSignals() {
  sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalWatch::TerminationSignalWatch() : m_pWatcher(std::make_unique<Watcher>()) {}

TerminationSignalWatch::~TerminationSignalWatch() { Stop(); }

bool TerminationSignalWatch::Start(std::function<void()> onSignal) {
  Watcher& watcher = *m_pWatcher;
  sigset_t set = TerminationSet();
  watcher.signalFd = signalfd(-1, &set, SFD_CLOEXEC);
  watcher.stopFd = eventfd(0, EFD_CLOEXEC);
  if (watcher.signalFd < 0 || watcher.stopFd < 0) {
    Stop();
    return false;
  }
  // The callback runs on this thread, so it must not call Stop, which would join the thread to
  // itself. The reference stays valid because Stop joins before the Watcher is destroyed.
  watcher.thread = std::thread([&watcher, onSignal = std::move(onSignal)] {
    for (;;) {
      pollfd fds[2] = {{watcher.signalFd, POLLIN, 0}, {watcher.stopFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      // Checked first, so a stop wins over a signal that is ready in the same poll.
      if (fds[1].revents) return;
      if (fds[0].revents) {
        signalfd_siginfo info;
        if (read(watcher.signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) {
          onSignal();
        }
      }
    }
  });
  return true;
}

void TerminationSignalWatch::Stop() {
  Watcher& watcher = *m_pWatcher;
  if (watcher.thread.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(watcher.stopFd, &one, sizeof one);
    watcher.thread.join();
  }
  if (watcher.signalFd >= 0) close(watcher.signalFd);
  if (watcher.stopFd >= 0) close(watcher.stopFd);
  // Lets Stop run again, as the destructor does, without closing a descriptor twice.
  watcher.signalFd = watcher.stopFd = -1;
}

}  // namespace platform
