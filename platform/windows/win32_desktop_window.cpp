#include <windows.h>
// windows.h comes first: the multimedia header builds on it.
#include <mmsystem.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <vector>

#include "platform/desktop_window.h"
#include "platform/frame_pace.h"
#include "platform/key_state.h"
#include "platform/window_messages.h"
#include "platform/windows/desktop_window_class.h"
#include "platform/windows/desktop_window_handle.h"

namespace platform {
namespace {

constexpr const char* kWindowClass = windows::kDesktopWindowClass;
// Posted to the window to end a wait of the event loop.
constexpr UINT kWakeMessage = WM_APP + 1;
// The finest timer resolution asked for while the window is open, so that the frame pace and the
// queue's timers are not rounded up to the system's default tick.
constexpr UINT kTimerResolutionMilliseconds = 1;

// The keys the program has a use for: the others reach neither the key state nor the windows, as
// on every platform.
bool IsProgramKey(WPARAM key) {
  switch (key) {
    case kKeyEscape:
    case kKeyPageUp:
    case kKeyPageDown:
    case kKeyLeft:
    case kKeyUp:
    case kKeyRight:
    case kKeyDown:
    case kKeyAdd:
    case kKeySubtract:
    case VK_RETURN:
    case VK_SPACE:
    case VK_HOME:
    case VK_END:
      return true;
    default:
      return (key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9');
  }
}

std::string LastErrorText(const char* what) {
  DWORD code = GetLastError();
  char text[256] = {};
  DWORD length = FormatMessageA(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                                code, 0, text, sizeof text, nullptr);
  while (length > 0 && (text[length - 1] == '\n' || text[length - 1] == '\r')) text[--length] = 0;
  std::string result = what;
  result += length > 0 ? std::string(": ") + text : ": error " + std::to_string(code);
  return result;
}

BITMAPINFO SurfaceBitmapInfo(const Surface& surface) {
  BITMAPINFO info{};
  info.bmiHeader.biSize = sizeof info.bmiHeader;
  info.bmiHeader.biWidth = surface.Width();
  info.bmiHeader.biHeight = surface.Height();  // positive: bottom-up, as the surface is stored
  info.bmiHeader.biPlanes = 1;
  info.bmiHeader.biBitCount = 24;
  info.bmiHeader.biCompression = BI_RGB;
  return info;
}

// The window is also the queue's event source and its own presenter.
class Win32DesktopWindow final : public DesktopWindow, public EventSource, public FramePresenter {
 public:
  explicit Win32DesktopWindow(MessageQueue& queue) : m_queue(queue), m_pace(queue.GetClock()) {}

  ~Win32DesktopWindow() override {
    m_queue.SetEventSource(nullptr);
    if (m_screenSaverOff) KeepScreenSaverOff(false);
    if (m_window) {
      // Messages of the destruction find no window object any more.
      SetWindowLongPtrA(m_window, GWLP_USERDATA, 0);
      DestroyWindow(m_window);
    }
    if (m_icon) DestroyIcon(m_icon);
    if (m_classRegistered) UnregisterClassA(kWindowClass, GetModuleHandleA(nullptr));
    if (m_finerTimers) timeEndPeriod(kTimerResolutionMilliseconds);
  }

  bool Open(std::string* error) {
    // The surface has the display's own pixels, not a scaled-down stand-in that the system would
    // stretch.
    SetProcessDPIAware();
    int width = GetSystemMetrics(SM_CXSCREEN), height = GetSystemMetrics(SM_CYSCREEN);
    if (width <= 0 || height <= 0) {
      if (error) *error = "the display has no size";
      return false;
    }
    m_surface = Surface(width, height);

    HINSTANCE instance = GetModuleHandleA(nullptr);
    WNDCLASSEXA windowClass{};
    windowClass.cbSize = sizeof windowClass;
    // Double clicks arrive as their own message, as the player expects them.
    windowClass.style = CS_DBLCLKS;
    windowClass.lpfnWndProc = &Win32DesktopWindow::WindowProcedure;
    windowClass.hInstance = instance;
    windowClass.hCursor = LoadCursorA(nullptr, reinterpret_cast<LPCSTR>(IDC_ARROW));
    windowClass.lpszClassName = kWindowClass;
    if (RegisterClassExA(&windowClass)) {
      m_classRegistered = true;
    } else if (GetLastError() != ERROR_CLASS_ALREADY_EXISTS) {
      if (error) *error = LastErrorText("cannot register the window class");
      return false;
    }
    // A popup from the corner of the screen over all of it: full screen without a frame. A clip's
    // video window is a child, which painting the stage must leave alone.
    m_window = CreateWindowExA(WS_EX_APPWINDOW, kWindowClass, "", WS_POPUP | WS_CLIPCHILDREN, 0, 0,
                               width, height, nullptr, nullptr, instance, this);
    if (!m_window) {
      if (error) *error = LastErrorText("cannot create the window");
      return false;
    }
    m_finerTimers = timeBeginPeriod(kTimerResolutionMilliseconds) == TIMERR_NOERROR;
    ShowWindow(m_window, SW_SHOW);
    SetForegroundWindow(m_window);
    SetFocus(m_window);
    m_queue.SetEventSource(this);
    PresentSurface();
    return true;
  }

  int Width() const override { return m_surface.Width(); }
  int Height() const override { return m_surface.Height(); }
  Surface& BackingSurface() override { return m_surface; }
  FramePresenter& Presenter() override { return *this; }
  void SetTitle(const char* title) override { SetWindowTextA(m_window, title ? title : ""); }

  void SetIcon(const Surface& icon) override {
    if (icon.Empty()) return;
    BITMAPINFO info = SurfaceBitmapInfo(icon);
    void* bits = nullptr;
    HBITMAP colour = CreateDIBSection(nullptr, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    if (!colour) return;
    std::memcpy(bits, icon.Bits(), icon.SizeBytes());
    // An all-clear mask: every pixel of the picture is shown.
    std::vector<uint8_t> maskBits(
        static_cast<std::size_t>((icon.Width() + 15) / 16) * 2 * icon.Height(), 0);
    HBITMAP mask = CreateBitmap(icon.Width(), icon.Height(), 1, 1, maskBits.data());
    ICONINFO iconInfo{};
    iconInfo.fIcon = TRUE;
    iconInfo.hbmColor = colour;
    iconInfo.hbmMask = mask;
    HICON created = mask ? CreateIconIndirect(&iconInfo) : nullptr;
    DeleteObject(colour);
    if (mask) DeleteObject(mask);
    if (!created) return;
    SendMessageA(m_window, WM_SETICON, ICON_BIG, reinterpret_cast<LPARAM>(created));
    SendMessageA(m_window, WM_SETICON, ICON_SMALL, reinterpret_cast<LPARAM>(created));
    if (m_icon) DestroyIcon(m_icon);
    m_icon = created;
  }

  // The system keeps the count, for the calling thread.
  int ShowCursor(bool show) override { return ::ShowCursor(show ? TRUE : FALSE); }

  void KeepScreenSaverOff(bool off) override {
    if (off == m_screenSaverOff) return;
    if (off) {
      BOOL active = FALSE;
      if (SystemParametersInfoA(SPI_GETSCREENSAVEACTIVE, 0, &active, 0)) {
        m_screenSaverWasActive = active;
      }
      // Only for this session (not written to the user's profile), so that a run killed
      // outright does not leave the screen saver off for good.
      SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, FALSE, nullptr, 0);
      SetThreadExecutionState(ES_CONTINUOUS | ES_DISPLAY_REQUIRED);
    } else {
      SystemParametersInfoA(SPI_SETSCREENSAVEACTIVE, m_screenSaverWasActive, nullptr, 0);
      SetThreadExecutionState(ES_CONTINUOUS);
    }
    m_screenSaverOff = off;
  }

  void BringToFront(MessageTarget* window) override {
    std::erase(m_stack, window);
    m_stack.insert(m_stack.begin(), window);
  }
  void Remove(MessageTarget* window) override { std::erase(m_stack, window); }
  MessageTarget* Front() const override { return m_stack.empty() ? nullptr : m_stack.front(); }
  EventSource& Events() override { return *this; }
  HWND WindowHandle() const { return m_window; }

  // Any thread. One wake message at a time is enough: the queue looks at everything posted
  // before the wait ends.
  void Wake() override {
    if (m_wakePending.exchange(true)) return;
    // A wake that could not be posted must not keep the next ones from being posted.
    if (!PostMessageA(m_window, kWakeMessage, 0, 0)) m_wakePending = false;
  }

  void WaitForEvents(int timeoutMilliseconds) override {
    // Input already in the queue ends the wait at once, also when an earlier look left it there.
    MsgWaitForMultipleObjectsEx(0, nullptr,
                                timeoutMilliseconds < 0 ? INFINITE : timeoutMilliseconds,
                                QS_ALLINPUT, MWMO_INPUTAVAILABLE);
    ++m_waitDepth;
    DrainEvents();
    --m_waitDepth;
  }

  // Takes every message that has arrived, without waiting.
  void DrainEvents() {
    MSG message;
    while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
      // Nothing of this program ends the thread's loop with a quit message: the queue's own
      // quit does that.
      if (message.message == WM_QUIT) continue;
      TranslateMessage(&message);
      DispatchMessageA(&message);
    }
  }

  void PresentNow() override { PresentSurface(); }

  void PresentFrame() override {
    // Input that came during the frame is noted now, so that the long frame loops see the keys.
    DrainEvents();
    m_pace.WaitForNextFrame();
    PresentSurface();
    DrainEvents();
  }

 private:
  void PresentSurface() {
    if (!m_window) return;
    HDC dc = ::GetDC(m_window);
    if (!dc) return;
    PaintSurface(dc);
    ReleaseDC(m_window, dc);
  }

  static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
      auto* create = reinterpret_cast<CREATESTRUCTA*>(lParam);
      SetWindowLongPtrA(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(create->lpCreateParams));
      static_cast<Win32DesktopWindow*>(create->lpCreateParams)->m_window = window;
    }
    auto* self = reinterpret_cast<Win32DesktopWindow*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (!self) return DefWindowProcA(window, message, wParam, lParam);
    return self->Handle(window, message, wParam, lParam);
  }

  LRESULT Handle(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MessageTarget* front = Front();
    switch (message) {
      case kWakeMessage:
        m_wakePending = false;
        return 0;
      case WM_KEYDOWN:
        if (!IsProgramKey(wParam)) break;
        NoteKeyDown(static_cast<int>(wParam));
        if (front) m_queue.Post(front, kMessageKeyDown, wParam, lParam);
        return 0;
      case WM_KEYUP:
        if (IsProgramKey(wParam)) NoteKeyUp(static_cast<int>(wParam));
        return 0;
      case WM_LBUTTONDOWN:
      case WM_LBUTTONDBLCLK:
      case WM_LBUTTONUP:
        // The same ids and the same packed position as the program's own messages.
        if (front) m_queue.Post(front, message, 0, static_cast<intptr_t>(lParam & 0xFFFFFFFF));
        return 0;
      case WM_CLOSE:
        // Closing from the desktop leaves the way Escape does, with all its clean-up.
        if (front) m_queue.Post(front, kMessageKeyDown, static_cast<uintptr_t>(kKeyEscape), 0);
        return 0;
      case WM_QUERYENDSESSION:
        return TRUE;
      case WM_ENDSESSION:
        if (wParam) EndForSession(front);
        return 0;
      case WM_SYSCOMMAND:
        if (m_screenSaverOff &&
            ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)) {
          return 0;
        }
        break;
      case WM_ERASEBKGND:
        return 1;
      case WM_PAINT: {
        PAINTSTRUCT paint;
        HDC dc = BeginPaint(window, &paint);
        if (dc) PaintSurface(dc);
        EndPaint(window, &paint);
        return 0;
      }
      default:
        break;
    }
    return DefWindowProcA(window, message, wParam, lParam);
  }

  // The session ends once this returns: the Escape clean-up runs now, from the event loop's own
  // wait. Inside a frame loop the windows on the stack cannot be torn down, so there the press is
  // only noted, which ends the loop, and posted.
  void EndForSession(MessageTarget* front) {
    NoteKeyDown(kKeyEscape);
    NoteKeyUp(kKeyEscape);
    if (!front) return;
    m_queue.Post(front, kMessageKeyDown, static_cast<uintptr_t>(kKeyEscape), 0);
    if (m_waitDepth != 1) return;
    while (m_queue.DispatchOnePending()) {
    }
  }

  // The surface at the window's top left, one pixel for one; a window of another size gets the
  // whole surface scaled to fit and centred, with black around it.
  void PaintSurface(HDC dc) {
    RECT client;
    if (!GetClientRect(m_window, &client)) return;
    int width = m_surface.Width(), height = m_surface.Height();
    int clientWidth = client.right - client.left, clientHeight = client.bottom - client.top;
    BITMAPINFO info = SurfaceBitmapInfo(m_surface);
    if (clientWidth == width && clientHeight == height) {
      SetDIBitsToDevice(dc, 0, 0, width, height, 0, 0, 0, height, m_surface.Bits(), &info,
                        DIB_RGB_COLORS);
      return;
    }
    if (clientWidth <= 0 || clientHeight <= 0) return;
    int64_t fitWidth = clientWidth, fitHeight = clientHeight;
    if (int64_t{clientWidth} * height > int64_t{clientHeight} * width) {
      fitWidth = int64_t{clientHeight} * width / height;
    } else {
      fitHeight = int64_t{clientWidth} * height / width;
    }
    int left = static_cast<int>((clientWidth - fitWidth) / 2);
    int top = static_cast<int>((clientHeight - fitHeight) / 2);
    PatBlt(dc, 0, 0, clientWidth, top, BLACKNESS);
    PatBlt(dc, 0, top + static_cast<int>(fitHeight), clientWidth, clientHeight, BLACKNESS);
    PatBlt(dc, 0, 0, left, clientHeight, BLACKNESS);
    PatBlt(dc, left + static_cast<int>(fitWidth), 0, clientWidth, clientHeight, BLACKNESS);
    SetStretchBltMode(dc, COLORONCOLOR);
    StretchDIBits(dc, left, top, static_cast<int>(fitWidth), static_cast<int>(fitHeight), 0, 0,
                  width, height, m_surface.Bits(), &info, DIB_RGB_COLORS, SRCCOPY);
  }

  MessageQueue& m_queue;
  FramePace m_pace;
  HWND m_window = nullptr;
  HICON m_icon = nullptr;
  Surface m_surface;
  std::vector<MessageTarget*> m_stack;
  std::atomic<bool> m_wakePending{false};
  int m_waitDepth = 0;
  bool m_classRegistered = false;
  bool m_finerTimers = false;
  bool m_screenSaverOff = false;
  BOOL m_screenSaverWasActive = TRUE;
};

}  // namespace

HWND DesktopWindowHandle(DesktopWindow& desktop) {
  auto* window = dynamic_cast<Win32DesktopWindow*>(&desktop);
  return window ? window->WindowHandle() : nullptr;
}

std::unique_ptr<DesktopWindow> OpenDesktopWindow(MessageQueue& queue, std::string* error) {
  auto window = std::make_unique<Win32DesktopWindow>(queue);
  if (!window->Open(error)) return nullptr;
  return window;
}

}  // namespace platform
