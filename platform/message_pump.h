#pragma once
// Long work on the window thread (loading a film, copying media) lets the thread's windows stay
// alive by dispatching one pending message now and then. The window layer installs the function
// that removes, translates and dispatches at most one pending message; until it does, nothing
// happens.

namespace platform {

using PendingMessageDispatcher = void (*)();

void SetPendingMessageDispatcher(PendingMessageDispatcher dispatcher);
// Removes at most one pending message of the calling thread's queue and dispatches it.
void DispatchOnePendingMessage();

}  // namespace platform
