#include "platform/library_warnings.h"

#include "platform/windows/library_warning_sink.h"

namespace platform {

namespace {

// The catcher of this thread, as a library's log handler is registered with the library: set by
// the catcher while it lives, the one before it restored when it goes.
thread_local LibraryWarningCatcher* t_catcher = nullptr;

}  // namespace

struct LibraryWarningCatcher::Impl {
  LibraryWarningCatcher* previous = nullptr;
};

LibraryWarningCatcher::LibraryWarningCatcher() : m_impl(std::make_unique<Impl>()) {
  m_impl->previous = t_catcher;
  t_catcher = this;
}

LibraryWarningCatcher::~LibraryWarningCatcher() { t_catcher = m_impl->previous; }

void LibraryWarningCatcher::Catch(const char* message) {
  if (m_count++ == 0) m_first = message ? message : "";
}

void ReportLibraryWarning(const std::string& message) {
  if (t_catcher != nullptr) t_catcher->Catch(message.c_str());
}

}  // namespace platform
