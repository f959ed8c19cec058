#include "tools/interrupt_watch.h"

#include <csignal>

namespace {

// A signal handler can reach nothing but a flag of static storage.
volatile std::sig_atomic_t g_interrupted = 0;

void NoteInterrupt(int) { g_interrupted = 1; }

}  // namespace

InterruptWatch::InterruptWatch() {
  g_interrupted = 0;
  m_previousInt = std::signal(SIGINT, NoteInterrupt);
  m_previousTerm = std::signal(SIGTERM, NoteInterrupt);
}

InterruptWatch::~InterruptWatch() {
  std::signal(SIGINT, m_previousInt == SIG_ERR ? SIG_DFL : m_previousInt);
  std::signal(SIGTERM, m_previousTerm == SIG_ERR ? SIG_DFL : m_previousTerm);
}

bool InterruptWatch::Interrupted() const { return g_interrupted != 0; }
