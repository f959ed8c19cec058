/*
 * Sends each message to the hook if one is set, otherwise to the system box, or to standard error
 * when the environment asks for it or the box cannot be shown.
 */
#include "platform/message_box.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <mutex>

#include "platform/system_message_box.h"

namespace platform {
namespace {

std::mutex g_hookMutex;
MessageBoxHook g_hook;

bool MessagesToStderr() {
  const char* setting = std::getenv("BRONTAVEL_MESSAGES");
  return setting != nullptr && std::strcmp(setting, "stderr") == 0;
}

}  // namespace

void SetMessageBoxHook(MessageBoxHook hook) {
  std::lock_guard<std::mutex> lock(g_hookMutex);
  g_hook = std::move(hook);
}

void MessageBox(const char* text, const char* caption) {
  const char* shownCaption = caption != nullptr ? caption : kDefaultMessageCaption;
  const char* shownText = text != nullptr ? text : "";
  {
    // The lock is held while the hook runs, so a hook must not call MessageBox or
    // SetMessageBoxHook.
    std::lock_guard<std::mutex> lock(g_hookMutex);
    if (g_hook) {
      // The hook sees a null caption as an empty string, not as the default caption.
      g_hook(shownText, caption != nullptr ? caption : "");
      return;
    }
  }
  if (MessagesToStderr() || !ShowSystemMessageBox(shownText, shownCaption)) {
    std::fprintf(stderr, "%s: %s\n", shownCaption, shownText);
  }
}

}  // namespace platform
