#pragma once
// Where the services under the platform layer hand their complaints about damaged input: to the
// LibraryWarningCatcher living on this thread, if any. The system's services print nothing of
// their own, so the reader built on them reports each failing call here.

#include <string>

namespace platform {

void ReportLibraryWarning(const std::string& message);

}  // namespace platform
