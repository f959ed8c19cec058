// The desktop window on a real Win32 window: input reaches the front logical window and the key
// state through the queue's wait, posts and timers end that wait, and what the window shows after
// a paint or a frame is the backing surface, pixel for pixel.
#include <windows.h>
// The queue's own GetMessage, not the system's name for GetMessageA.
#undef GetMessage

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/clock.h"
#include "platform/desktop_window.h"
#include "platform/key_state.h"
#include "platform/message_queue.h"
#include "platform/window_messages.h"

namespace {

using platform::Message;

constexpr const char* kTitle = "Desktop window under test";
constexpr uint32_t kGuardTimer = 0xD00D;
// Long enough for a loaded machine; the guard only keeps a broken wait from hanging the run.
constexpr uint32_t kGuardMilliseconds = 20000;

struct Recorder : platform::MessageTarget {
  std::vector<Message> seen;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) override {
    seen.push_back(Message{this, message, wParam, lParam});
    return 0;
  }
  bool Saw(uint32_t message) const {
    for (const Message& m : seen) {
      if (m.message == message) return true;
    }
    return false;
  }
};

// The guard's own target: its timer marks a wait that never ended.
struct Guard : platform::MessageTarget {
  bool fired = false;
  intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t) override {
    if (message == platform::kMessageTimer && wParam == kGuardTimer) fired = true;
    return 0;
  }
};

// One window for the whole suite: under Wine without a window manager, taking a window down
// waits for an answer that never comes.
class DesktopWindowTest : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    std::string error;
    s_desktop = platform::OpenDesktopWindow(s_queue, &error).release();
    ASSERT_TRUE(s_desktop) << error;
    s_desktop->SetTitle(kTitle);
  }
  static void TearDownTestSuite() {
    delete s_desktop;
    s_desktop = nullptr;
  }

  void SetUp() override {
    ASSERT_TRUE(s_desktop);
    m_desktop = s_desktop;
    m_window = FindWindowA(nullptr, kTitle);
    ASSERT_NE(m_window, nullptr);
    m_desktop->BringToFront(&m_front);
  }
  void TearDown() override {
    if (!m_desktop) return;
    m_desktop->Remove(&m_front);
    m_queue.Forget(&m_front);
    m_queue.Forget(&m_guard);
  }

  // Takes and dispatches messages until `done` holds; false when the guard ran out first.
  bool RunUntil(const std::function<bool()>& done) {
    m_queue.SetTimer(&m_guard, kGuardTimer, kGuardMilliseconds);
    Message message;
    while (!done() && !m_guard.fired && m_queue.GetMessage(&message)) m_queue.Dispatch(message);
    m_queue.KillTimer(&m_guard, kGuardTimer);
    return done();
  }

  // A click posted behind the messages under test: once the front window has it, the window has
  // handled everything posted before.
  bool RunUntilMarker() {
    PostMessageA(m_window, WM_LBUTTONUP, 0, MAKELPARAM(1, 1));
    return RunUntil([&] { return m_front.Saw(platform::kMessageLeftButtonUp); });
  }

  static inline platform::WallClock s_clock;
  static inline platform::MessageQueue s_queue{s_clock};
  static inline platform::DesktopWindow* s_desktop = nullptr;
  platform::MessageQueue& m_queue = s_queue;
  platform::DesktopWindow* m_desktop = nullptr;
  HWND m_window = nullptr;
  Recorder m_front;
  Guard m_guard;
};

TEST_F(DesktopWindowTest, CoversTheScreenAsAPopupWithItsTitle) {
  int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
  EXPECT_EQ(m_desktop->Width(), width);
  EXPECT_EQ(m_desktop->Height(), height);
  EXPECT_EQ(m_desktop->BackingSurface().Width(), width);
  RECT rect;
  ASSERT_TRUE(GetWindowRect(m_window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.top, 0);
  EXPECT_EQ(rect.right, width);
  EXPECT_EQ(rect.bottom, height);
  LONG style = GetWindowLongA(m_window, GWL_STYLE);
  EXPECT_TRUE(style & WS_POPUP);
  EXPECT_TRUE(style & WS_VISIBLE);
  EXPECT_FALSE(style & WS_CAPTION);
  EXPECT_TRUE(GetClassLongA(m_window, GCL_STYLE) & CS_DBLCLKS);

  platform::Surface icon(32, 32);
  m_desktop->SetIcon(icon);
  EXPECT_NE(SendMessageA(m_window, WM_GETICON, ICON_BIG, 0), 0);
}

TEST_F(DesktopWindowTest, PostsFromAnotherThreadAndTimersEndTheWait) {
  // The other thread posts while the window thread waits on the window's queue.
  std::atomic<bool> waiting{false};
  std::thread poster([&] {
    while (!waiting) std::this_thread::yield();
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_queue.Post(&m_front, platform::kMessageUser + 3, 11, 22);
  });
  waiting = true;
  bool posted = RunUntil([&] { return m_front.Saw(platform::kMessageUser + 3); });
  poster.join();
  ASSERT_TRUE(posted);
  EXPECT_EQ(m_front.seen.back().wParam, 11u);
  EXPECT_EQ(m_front.seen.back().lParam, 22);

  m_queue.SetTimer(&m_front, 5, 30);
  ASSERT_TRUE(RunUntil([&] { return m_front.Saw(platform::kMessageTimer); }));
  EXPECT_EQ(m_front.seen.back().wParam, 5u);
  EXPECT_TRUE(m_queue.KillTimer(&m_front, 5));

  // Sending delivers at once, without the queue.
  std::size_t before = m_front.seen.size();
  platform::MessageQueue::Send(&m_front, platform::kMessageUser, 1, 2);
  EXPECT_EQ(m_front.seen.size(), before + 1);
}

TEST_F(DesktopWindowTest, KeysGoToTheFrontWindowAndTheKeyState) {
  platform::GetAsyncKeyState(platform::kKeyEscape);
  platform::GetAsyncKeyState(platform::kKeyPageDown);
  Recorder behind;
  m_desktop->BringToFront(&behind);
  m_desktop->BringToFront(&m_front);
  EXPECT_EQ(m_desktop->Front(), &m_front);

  PostMessageA(m_window, WM_KEYDOWN, VK_ESCAPE, 0x00010001);
  // A key the program has no use for reaches nobody.
  PostMessageA(m_window, WM_KEYDOWN, VK_F5, 0x003F0001);
  ASSERT_TRUE(RunUntilMarker());
  ASSERT_GE(m_front.seen.size(), 2u);
  EXPECT_EQ(m_front.seen[0].message, platform::kMessageKeyDown);
  EXPECT_EQ(m_front.seen[0].wParam, static_cast<uintptr_t>(platform::kKeyEscape));
  EXPECT_EQ(m_front.seen[0].lParam, 0x00010001);
  EXPECT_EQ(m_front.seen[1].message, platform::kMessageLeftButtonUp);
  EXPECT_TRUE(behind.seen.empty());
  EXPECT_EQ(platform::GetAsyncKeyState(platform::kKeyEscape),
            platform::kKeyIsDown | platform::kKeyPressedSinceLastQuery);

  PostMessageA(m_window, WM_KEYUP, VK_ESCAPE, static_cast<LPARAM>(0xC0010001u));
  m_front.seen.clear();
  ASSERT_TRUE(RunUntilMarker());
  EXPECT_EQ(platform::GetAsyncKeyState(platform::kKeyEscape), 0);

  // A key from the keyboard itself, through the system's input queue.
  SetForegroundWindow(m_window);
  INPUT inputs[2] = {};
  for (INPUT& input : inputs) {
    input.type = INPUT_KEYBOARD;
    input.ki.wVk = VK_NEXT;
  }
  inputs[1].ki.dwFlags = KEYEVENTF_KEYUP;
  ASSERT_EQ(SendInput(2, inputs, sizeof(INPUT)), 2u);
  m_front.seen.clear();
  ASSERT_TRUE(RunUntil([&] { return m_front.Saw(platform::kMessageKeyDown); }));
  EXPECT_EQ(m_front.seen.back().wParam, static_cast<uintptr_t>(platform::kKeyPageDown));
  ASSERT_TRUE(RunUntilMarker());
  EXPECT_EQ(platform::GetAsyncKeyState(platform::kKeyPageDown),
            platform::kKeyPressedSinceLastQuery);
  m_desktop->Remove(&behind);
}

TEST_F(DesktopWindowTest, ClicksAndDoubleClicksCarryTheirPosition) {
  PostMessageA(m_window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 6));
  PostMessageA(m_window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(10, 20));
  PostMessageA(m_window, WM_LBUTTONDBLCLK, MK_LBUTTON, MAKELPARAM(300, 400));
  ASSERT_TRUE(RunUntilMarker());
  ASSERT_EQ(m_front.seen.size(), 3u);
  EXPECT_EQ(m_front.seen[0].message, platform::kMessageLeftButtonDown);
  EXPECT_EQ(m_front.seen[0].lParam, (20 << 16) | 10);
  EXPECT_EQ(m_front.seen[1].message, platform::kMessageLeftButtonDoubleClick);
  EXPECT_EQ(m_front.seen[1].lParam, (400 << 16) | 300);

  // Two quick clicks of the mouse itself: the second one is the double click.
  SetForegroundWindow(m_window);
  SetCursorPos(40, 50);
  INPUT inputs[4] = {};
  for (int i = 0; i < 4; ++i) {
    inputs[i].type = INPUT_MOUSE;
    inputs[i].mi.dwFlags = i % 2 == 0 ? MOUSEEVENTF_LEFTDOWN : MOUSEEVENTF_LEFTUP;
  }
  ASSERT_EQ(SendInput(4, inputs, sizeof(INPUT)), 4u);
  m_front.seen.clear();
  ASSERT_TRUE(RunUntil([&] {
    int ups = 0;
    for (const Message& m : m_front.seen) ups += m.message == platform::kMessageLeftButtonUp;
    return ups == 2;
  }));
  std::vector<uint32_t> ids;
  for (const Message& m : m_front.seen) ids.push_back(m.message);
  std::vector<uint32_t> expected = {
      platform::kMessageLeftButtonDown, platform::kMessageLeftButtonUp,
      platform::kMessageLeftButtonDoubleClick, platform::kMessageLeftButtonUp};
  EXPECT_EQ(ids, expected);
  EXPECT_EQ(m_front.seen[2].lParam, (50 << 16) | 40);
}

TEST_F(DesktopWindowTest, ClosingAndTheSessionEndingLeaveAsEscapeDoes) {
  PostMessageA(m_window, WM_CLOSE, 0, 0);
  ASSERT_TRUE(RunUntilMarker());
  ASSERT_EQ(m_front.seen.size(), 2u);
  EXPECT_EQ(m_front.seen[0].message, platform::kMessageKeyDown);
  EXPECT_EQ(m_front.seen[0].wParam, static_cast<uintptr_t>(platform::kKeyEscape));
  EXPECT_TRUE(IsWindow(m_window));

  // The Escape is delivered before the handler of the session's end returns.
  platform::GetAsyncKeyState(platform::kKeyEscape);
  m_front.seen.clear();
  EXPECT_TRUE(SendMessageA(m_window, WM_QUERYENDSESSION, 0, 0));
  PostMessageA(m_window, WM_ENDSESSION, TRUE, 0);
  ASSERT_TRUE(RunUntilMarker());
  ASSERT_EQ(m_front.seen.size(), 2u);
  EXPECT_EQ(m_front.seen[0].wParam, static_cast<uintptr_t>(platform::kKeyEscape));
  EXPECT_EQ(platform::GetAsyncKeyState(platform::kKeyEscape), platform::kKeyPressedSinceLastQuery);
}

// The window's pixels, read back from its device context as a bottom-up 24-bit bitmap.
std::vector<uint8_t> WindowPixels(HWND window, int width, int height) {
  std::vector<uint8_t> pixels(static_cast<std::size_t>(platform::Surface::StrideFor(width)) *
                              height);
  HDC windowDc = GetDC(window);
  HDC memory = CreateCompatibleDC(windowDc);
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = width;
  info.bmiHeader.biHeight = height;
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  void* bits = nullptr;
  HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
  if (bitmap) {
    HGDIOBJ old = SelectObject(memory, bitmap);
    BitBlt(memory, 0, 0, width, height, windowDc, 0, 0, SRCCOPY);
    GdiFlush();
    std::memcpy(pixels.data(), bits, pixels.size());
    SelectObject(memory, old);
    DeleteObject(bitmap);
  }
  DeleteDC(memory);
  ReleaseDC(window, windowDc);
  return pixels;
}

void FillPattern(platform::Surface& surface, int seed) {
  for (int y = 0; y < surface.Height(); ++y) {
    uint8_t* row = surface.Row(y);
    for (int x = 0; x < surface.Width(); ++x) {
      row[x * 3] = static_cast<uint8_t>(x + seed);
      row[x * 3 + 1] = static_cast<uint8_t>(y * 3 + seed);
      row[x * 3 + 2] = static_cast<uint8_t>((x ^ y) + seed * 7);
    }
  }
}

// Counts the pixels that differ, leaving out the padding at the end of each row.
int DifferentPixels(const platform::Surface& surface, const std::vector<uint8_t>& pixels) {
  int different = 0;
  for (int y = 0; y < surface.Height(); ++y) {
    const uint8_t* expected = surface.Row(y);
    const uint8_t* got = pixels.data() + static_cast<std::size_t>(y) * surface.Stride();
    for (int x = 0; x < surface.Width() * 3; x += 3) {
      different += std::memcmp(expected + x, got + x, 3) != 0;
    }
  }
  return different;
}

TEST_F(DesktopWindowTest, PaintsAndFramesShowTheSurfaceWhereItStands) {
  platform::Surface& surface = m_desktop->BackingSurface();
  int width = m_desktop->Width(), height = m_desktop->Height();

  FillPattern(surface, 1);
  m_desktop->Presenter().PresentNow();
  EXPECT_EQ(DifferentPixels(surface, WindowPixels(m_window, width, height)), 0);

  // Two frames in a row: each is on the window once presented.
  for (int seed : {2, 3}) {
    FillPattern(surface, seed);
    m_desktop->Presenter().PresentFrame();
    EXPECT_EQ(DifferentPixels(surface, WindowPixels(m_window, width, height)), 0) << seed;
  }

  // The system's own paint request puts the surface back as it stands.
  FillPattern(surface, 4);
  InvalidateRect(m_window, nullptr, TRUE);
  UpdateWindow(m_window);
  EXPECT_EQ(DifferentPixels(surface, WindowPixels(m_window, width, height)), 0);
}

TEST_F(DesktopWindowTest, CursorCountsAndTheScreenSaverComesBack) {
  int shown = m_desktop->ShowCursor(true);
  EXPECT_EQ(m_desktop->ShowCursor(false), shown - 1);
  EXPECT_EQ(m_desktop->ShowCursor(false), shown - 2);
  m_desktop->ShowCursor(true);
  EXPECT_EQ(m_desktop->ShowCursor(true), shown);
  m_desktop->ShowCursor(false);

  BOOL original = FALSE;
  ASSERT_TRUE(SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &original, 0));
  for (BOOL before : {TRUE, FALSE}) {
    SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, before, nullptr, 0);
    m_desktop->KeepScreenSaverOff(true);
    BOOL active = TRUE;
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_FALSE(active);
    m_desktop->KeepScreenSaverOff(false);
    SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0);
    EXPECT_EQ(active != FALSE, before != FALSE);
  }
  SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, original, nullptr, 0);
}

}  // namespace
