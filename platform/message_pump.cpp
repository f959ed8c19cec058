/*
 * Keeps one process-wide dispatcher in an atomic, loaded once per call so that the pointer tested
 * is the pointer called.
 */
#include "platform/message_pump.h"

#include <atomic>

namespace platform {
namespace {
std::atomic<PendingMessageDispatcher> g_dispatcher{nullptr};
}

void SetPendingMessageDispatcher(PendingMessageDispatcher dispatcher) { g_dispatcher = dispatcher; }

void DispatchOnePendingMessage() {
  if (PendingMessageDispatcher dispatcher = g_dispatcher.load()) dispatcher();
}

}  // namespace platform
