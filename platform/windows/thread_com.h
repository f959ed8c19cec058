#pragma once
// COM for the calling thread, joined on its first use and left when the thread ends. Clip graphs
// are built on one thread and used on another, so every thread joins the multithreaded
// apartment, where no thread has to pump messages for calls made on another.

namespace platform::windows {

// False when COM cannot be used on this thread.
bool JoinComOnThisThread();

}  // namespace platform::windows
