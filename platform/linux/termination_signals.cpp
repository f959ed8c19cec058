#include "platform/termination_signals.h"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/signalfd.h>
#include <unistd.h>

#include <cstdint>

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

void BlockTerminationSignals() {
  sigset_t set = TerminationSet();
  pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

TerminationSignalWatch::~TerminationSignalWatch() { Stop(); }

bool TerminationSignalWatch::Start(std::function<void()> onSignal) {
  sigset_t set = TerminationSet();
  m_signalFd = signalfd(-1, &set, SFD_CLOEXEC);
  m_stopFd = eventfd(0, EFD_CLOEXEC);
  if (m_signalFd < 0 || m_stopFd < 0) {
    Stop();
    return false;
  }
  m_thread = std::thread([this, onSignal = std::move(onSignal)] {
    for (;;) {
      pollfd fds[2] = {{m_signalFd, POLLIN, 0}, {m_stopFd, POLLIN, 0}};
      if (poll(fds, 2, -1) < 0) continue;
      if (fds[1].revents) return;
      if (fds[0].revents) {
        signalfd_siginfo info;
        if (read(m_signalFd, &info, sizeof info) == static_cast<ssize_t>(sizeof info)) onSignal();
      }
    }
  });
  return true;
}

void TerminationSignalWatch::Stop() {
  if (m_thread.joinable()) {
    uint64_t one = 1;
    [[maybe_unused]] ssize_t written = write(m_stopFd, &one, sizeof one);
    m_thread.join();
  }
  if (m_signalFd >= 0) close(m_signalFd);
  if (m_stopFd >= 0) close(m_stopFd);
  m_signalFd = m_stopFd = -1;
}

}  // namespace platform
