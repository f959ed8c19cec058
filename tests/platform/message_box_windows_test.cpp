// The system's own message box: shown with its text and caption, and answered with OK.
#include <windows.h>
// The program's own MessageBox, not the system's name for MessageBoxA.
#undef MessageBox

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <thread>

#include "platform/message_box.h"

namespace {

struct SeenBox {
  std::string caption;
  std::string text;
  bool found = false;
};

// Waits for the thread's dialog box, reads it and presses its OK button.
SeenBox AnswerBox(DWORD threadId) {
  SeenBox seen;
  for (int attempt = 0; attempt < 2000 && !seen.found; ++attempt) {
    EnumThreadWindows(
        threadId,
        [](HWND window, LPARAM data) -> BOOL {
          char className[32] = {};
          GetClassNameA(window, className, sizeof className);
          if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
          auto* box = reinterpret_cast<SeenBox*>(data);
          char text[256] = {};
          GetWindowTextA(window, text, sizeof text);
          box->caption = text;
          // The static control of a message box's text.
          GetDlgItemTextA(window, 0xFFFF, text, sizeof text);
          box->text = text;
          box->found = true;
          PostMessageA(window, WM_COMMAND, IDOK, 0);
          return FALSE;
        },
        reinterpret_cast<LPARAM>(&seen));
    if (!seen.found) Sleep(10);
  }
  return seen;
}

TEST(SystemMessageBox, ShowsTheTextAndCaptionAndReturnsWhenAnswered) {
  std::string old = std::getenv("BRONTAVEL_MESSAGES") ? std::getenv("BRONTAVEL_MESSAGES") : "";
  _putenv_s("BRONTAVEL_MESSAGES", "");
  for (const char* caption : {static_cast<const char*>(nullptr), "Error"}) {
    SeenBox seen;
    std::thread answerer([&seen, id = GetCurrentThreadId()] { seen = AnswerBox(id); });
    testing::internal::CaptureStderr();
    platform::MessageBox("Cannot build DirectShow graph", caption);
    std::string written = testing::internal::GetCapturedStderr();
    answerer.join();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.caption, caption ? caption : platform::kDefaultMessageCaption);
    EXPECT_EQ(seen.text, "Cannot build DirectShow graph");
    // A box that was shown is not also written out.
    EXPECT_EQ(written, "");
  }
  _putenv_s("BRONTAVEL_MESSAGES", old.c_str());
}

}  // namespace
