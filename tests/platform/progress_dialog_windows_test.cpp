// The progress box as a modeless dialog with a progress bar control, owned by the desktop window,
// and on the screen after every change without the window thread handling a message.
#include <windows.h>
// The queue's own GetMessage, not the system's name for GetMessageA.
#undef GetMessage
// windows.h comes first: the common controls' header builds on it.
#include <commctrl.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop_window.h"
#include "platform/message_queue.h"
#include "platform/progress_dialog.h"

namespace {

constexpr const char* kTitle = "Progress box under test";

HWND FindDialog() {
  HWND found = nullptr;
  EnumThreadWindows(
      GetCurrentThreadId(),
      [](HWND window, LPARAM data) -> BOOL {
        char className[32] = {};
        GetClassNameA(window, className, sizeof className);
        if (std::string(className) != "#32770" || !IsWindowVisible(window)) return TRUE;
        *reinterpret_cast<HWND*>(data) = window;
        return FALSE;
      },
      reinterpret_cast<LPARAM>(&found));
  return found;
}

std::string ItemText(HWND dialog, int id) {
  char text[128] = {};
  GetDlgItemTextA(dialog, id, text, sizeof text);
  return text;
}

// The bar's colour at a fraction of its width, in the middle of its height.
COLORREF BarColourAt(HWND bar, double fraction) {
  RECT client;
  GetClientRect(bar, &client);
  HDC dc = GetDC(bar);
  COLORREF colour = GetPixel(dc, static_cast<int>(client.right * fraction), client.bottom / 2);
  ReleaseDC(bar, dc);
  return colour;
}

// The pixels of a window's area as the screen shows them.
std::vector<COLORREF> ScreenPixels(HWND window) {
  RECT rect;
  GetWindowRect(window, &rect);
  std::vector<COLORREF> pixels;
  HDC screen = GetDC(nullptr);
  for (int y = rect.top; y < rect.bottom; ++y) {
    for (int x = rect.left; x < rect.right; ++x) pixels.push_back(GetPixel(screen, x, y));
  }
  ReleaseDC(nullptr, screen);
  return pixels;
}

struct Recorder : platform::MessageTarget {
  std::vector<uintptr_t> keys;
  bool timedOut = false;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
    if (message == platform::kMessageKeyDown) keys.push_back(wParam);
    if (message == platform::kMessageTimer) timedOut = true;
    return 0;
  }
};

TEST(ProgressDialog, ShowsLabelBarAndPercentAndRepaintsWithoutMessages) {
  platform::WallClock clock;
  platform::MessageQueue queue(clock);
  std::string error;
  std::unique_ptr<platform::DesktopWindow> desktop = platform::OpenDesktopWindow(queue, &error);
  ASSERT_TRUE(desktop) << error;
  desktop->SetTitle(kTitle);
  HWND owner = FindWindowA(nullptr, kTitle);
  ASSERT_NE(owner, nullptr);

  std::unique_ptr<platform::ProgressDialog> box =
      platform::OpenProgressDialog(*desktop, "Processing");
  ASSERT_TRUE(box);
  HWND dialog = FindDialog();
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(GetWindow(dialog, GW_OWNER), owner);
  // The keys still go to the desktop window.
  EXPECT_EQ(GetFocus(), owner);
  EXPECT_EQ(ItemText(dialog, 1087), "Processing");
  EXPECT_EQ(ItemText(dialog, 1085), "0%");
  HWND bar = GetDlgItem(dialog, 1088);
  ASSERT_NE(bar, nullptr);
  char className[32] = {};
  GetClassNameA(bar, className, sizeof className);
  EXPECT_STREQ(className, PROGRESS_CLASSA);
  PBRANGE range{};
  SendMessageA(bar, PBM_GETRANGE, FALSE, reinterpret_cast<LPARAM>(&range));
  EXPECT_EQ(range.iLow, 0);
  EXPECT_EQ(range.iHigh, 100);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 0);
  EXPECT_EQ(BarColourAt(bar, 0.25), BarColourAt(bar, 0.75));

  // In the middle of the screen.
  RECT rect;
  GetWindowRect(dialog, &rect);
  EXPECT_NEAR((rect.left + rect.right) / 2, GetSystemMetrics(SM_CXSCREEN) / 2, 1);
  EXPECT_NEAR((rect.top + rect.bottom) / 2, GetSystemMetrics(SM_CYSCREEN) / 2, 1);

  COLORREF empty = BarColourAt(bar, 0.25);
  HWND percent = GetDlgItem(dialog, 1085);
  std::vector<COLORREF> zeroPercent = ScreenPixels(percent);
  box->SetPosition(50, "50%");
  EXPECT_NE(ScreenPixels(percent), zeroPercent);
  EXPECT_EQ(SendMessageA(bar, PBM_GETPOS, 0, 0), 50);
  EXPECT_EQ(ItemText(dialog, 1085), "50%");
  EXPECT_NE(BarColourAt(bar, 0.25), empty);
  EXPECT_EQ(BarColourAt(bar, 0.75), empty);

  // A key pressed while the box is up goes to the front window once messages are handled.
  Recorder front;
  desktop->BringToFront(&front);
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_ESCAPE;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  // A guard against a key that never comes, not a measure of time.
  queue.SetTimer(&front, 1, 20000);
  platform::Message message;
  while (front.keys.empty() && !front.timedOut && queue.GetMessage(&message)) {
    queue.Dispatch(message);
  }
  EXPECT_EQ(front.keys, std::vector<uintptr_t>{VK_ESCAPE});
  desktop->Remove(&front);
  queue.Forget(&front);

  // Taken down, the box leaves the desktop window's own picture where it was.
  box.reset();
  EXPECT_FALSE(IsWindow(dialog));
  HDC dc = GetDC(owner);
  EXPECT_EQ(GetPixel(dc, GetSystemMetrics(SM_CXSCREEN) / 2, GetSystemMetrics(SM_CYSCREEN) / 2),
            RGB(0, 0, 0));
  ReleaseDC(owner, dc);
}

}  // namespace
