#include "platform/windows/thread_com.h"

#include <objbase.h>

namespace platform::windows {

namespace {

class ThreadCom {
 public:
  ThreadCom() : m_result(CoInitializeEx(nullptr, COINIT_MULTITHREADED)) {}
  ~ThreadCom() {
    if (SUCCEEDED(m_result)) CoUninitialize();
  }
  ThreadCom(const ThreadCom&) = delete;
  ThreadCom& operator=(const ThreadCom&) = delete;

  // A thread that joined a single-threaded apartment itself keeps it; COM still works there.
  bool Usable() const { return SUCCEEDED(m_result) || m_result == RPC_E_CHANGED_MODE; }

 private:
  HRESULT m_result;
};

}  // namespace

bool JoinComOnThisThread() {
  thread_local ThreadCom com;
  return com.Usable();
}

}  // namespace platform::windows
