#include <glib.h>

#include "platform/library_warnings.h"

namespace platform {

struct LibraryWarningCatcher::Impl {
  GLogFunc previous = nullptr;
  gpointer previousData = nullptr;
};

namespace {

void OnLibraryLog(const gchar*, GLogLevelFlags, const gchar* message, gpointer data) {
  static_cast<LibraryWarningCatcher*>(data)->Catch(message);
}

}  // namespace

LibraryWarningCatcher::LibraryWarningCatcher() : m_impl(std::make_unique<Impl>()) {
  // Every domain without a handler of its own comes here: libgsf's "libgsf:msole" and the GLib
  // and GObject checks its damaged-input paths trip.
  m_impl->previous = g_log_set_default_handler(OnLibraryLog, this);
}

LibraryWarningCatcher::~LibraryWarningCatcher() {
  g_log_set_default_handler(m_impl->previous, m_impl->previousData);
}

void LibraryWarningCatcher::Catch(const char* message) {
  if (m_count++ == 0) m_first = message ? message : "";
}

}  // namespace platform
