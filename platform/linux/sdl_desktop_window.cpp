/*
 * Shows a bottom-up BGR surface in a full-screen SDL window and feeds SDL's input to the program's
 * message queue. The queue waits through SdlEvents, whose events Translate turns into key state
 * and messages for the front target. Drawing goes to the backing surface and becomes visible when
 * the presenter uploads it to the texture. The presenter also drains events, so long drawing loops
 * still notice keys. The window owns both helpers, and they call back into it by reference.
 */
#include <SDL.h>

#include <algorithm>
#include <cstring>
#include <vector>

#include "platform/desktop_window.h"
#include "platform/frame_pace.h"
#include "platform/key_state.h"
#include "platform/window_messages.h"

namespace platform {
namespace {

// The virtual-key code of an SDL key, 0 for keys the program has no use for.
int VirtualKeyFor(SDL_Keycode key) {
  switch (key) {
    case SDLK_ESCAPE:
      return kKeyEscape;
    case SDLK_PAGEUP:
      return kKeyPageUp;
    case SDLK_PAGEDOWN:
      return kKeyPageDown;
    case SDLK_LEFT:
      return kKeyLeft;
    case SDLK_UP:
      return kKeyUp;
    case SDLK_RIGHT:
      return kKeyRight;
    case SDLK_DOWN:
      return kKeyDown;
    case SDLK_KP_PLUS:
      return kKeyAdd;
    case SDLK_KP_MINUS:
      return kKeySubtract;
    case SDLK_RETURN:
      return 0x0D;
    case SDLK_SPACE:
      return 0x20;
    case SDLK_HOME:
      return 0x24;
    case SDLK_END:
      return 0x23;
    default:
      break;
  }
  // SDL names letter keys by their lower-case character, while virtual-key codes use upper case:
  // SDLK_c becomes 'C'.
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + static_cast<int>(key - SDLK_a);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + static_cast<int>(key - SDLK_0);
  return 0;
}

// Declared ahead because the two helpers hold references to it; their methods that use the window
// are defined after the class.
class SdlDesktopWindow;

class SdlEvents final : public EventSource {
 public:
  SdlEvents(SdlDesktopWindow& window, uint32_t wakeEvent) : m_window(window), m_wake(wakeEvent) {}
  void WaitForEvents(int timeoutMilliseconds) override;
  void Wake() override {
    SDL_Event event{};
    event.type = m_wake;
    // SDL allows pushing from any thread, so this can end a wait running on another one. The event
    // carries only its type, and WaitForEvents drops it.
    SDL_PushEvent(&event);
  }

 private:
  SdlDesktopWindow& m_window;
  uint32_t m_wake;
};

class SdlPresenter final : public FramePresenter {
 public:
  SdlPresenter(SdlDesktopWindow& window, const Clock& clock) : m_window(window), m_pace(clock) {}
  void PresentNow() override;
  void PresentFrame() override;

 private:
  SdlDesktopWindow& m_window;
  FramePace m_pace;
};

class SdlDesktopWindow final : public DesktopWindow {
 public:
  // The helpers receive *this before the window is fully built, so their constructors may only
  // store the reference.
  SdlDesktopWindow(MessageQueue& queue, uint32_t wakeEvent)
      : m_queue(queue), m_events(*this, wakeEvent), m_presenter(*this, queue.GetClock()) {}
  ~SdlDesktopWindow() override {
    // The queue holds a pointer to m_events, so it is detached before that member goes. The queue
    // must therefore outlive the window. SDL objects then go in reverse order of creation, with
    // SDL itself last.
    m_queue.SetEventSource(nullptr);
    if (m_texture) SDL_DestroyTexture(m_texture);
    if (m_renderer) SDL_DestroyRenderer(m_renderer);
    if (m_window) SDL_DestroyWindow(m_window);
    SDL_Quit();
  }

  bool Open(std::string* error) {
    // The window covers the display from its corner, also where no window manager makes it
    // full screen.
    SDL_DisplayMode mode;
    if (SDL_GetDesktopDisplayMode(0, &mode) != 0) return Fail(error);
    m_window = SDL_CreateWindow("", 0, 0, mode.w, mode.h,
                                SDL_WINDOW_FULLSCREEN_DESKTOP | SDL_WINDOW_BORDERLESS);
    if (!m_window) return Fail(error);
    m_renderer = SDL_CreateRenderer(m_window, -1, SDL_RENDERER_PRESENTVSYNC);
    // Falls back to any renderer SDL can offer when none with vertical sync is available.
    if (!m_renderer) m_renderer = SDL_CreateRenderer(m_window, -1, 0);
    if (!m_renderer) return Fail(error);
    int width = mode.w, height = mode.h;
    if (width <= 0 || height <= 0) {
      if (error) *error = "the display has no size";
      return false;
    }
    m_surface = Surface(width, height);
    m_texture = SDL_CreateTexture(m_renderer, SDL_PIXELFORMAT_BGR24, SDL_TEXTUREACCESS_STREAMING,
                                  width, height);
    if (!m_texture) return Fail(error);
    // Output is scaled should the window differ from the display mode's size, and SDL then reports
    // mouse positions in surface pixels.
    SDL_RenderSetLogicalSize(m_renderer, width, height);
    // Attached only once the texture exists, because an expose event may call PresentSurface.
    m_queue.SetEventSource(&m_events);
    PresentSurface();
    return true;
  }

  int Width() const override { return m_surface.Width(); }
  int Height() const override { return m_surface.Height(); }
  Surface& BackingSurface() override { return m_surface; }
  FramePresenter& Presenter() override { return m_presenter; }
  void SetTitle(const char* title) override { SDL_SetWindowTitle(m_window, title); }

  void SetIcon(const Surface& icon) override {
    // SDL wants top-down rows; the surface is stored bottom-up.
    std::vector<uint8_t> rows(static_cast<std::size_t>(icon.Width()) * icon.Height() * 3);
    for (int y = 0; y < icon.Height(); ++y) {
      std::memcpy(&rows[static_cast<std::size_t>(y) * icon.Width() * 3],
                  icon.Row(icon.Height() - 1 - y), static_cast<std::size_t>(icon.Width()) * 3);
    }
    // The SDL surface borrows the pixels in rows, which must outlive it. SDL_SetWindowIcon makes
    // its own copy, so both can go afterwards.
    SDL_Surface* surface = SDL_CreateRGBSurfaceWithFormatFrom(
        rows.data(), icon.Width(), icon.Height(), 24, icon.Width() * 3, SDL_PIXELFORMAT_BGR24);
    if (!surface) return;
    SDL_SetWindowIcon(m_window, surface);
    SDL_FreeSurface(surface);
  }

  int ShowCursor(bool show) override {
    // A counter, not a switch: it starts at 0 with the cursor shown, and two calls to hide bring
    // it to -2, so two calls to show are needed before it appears again.
    m_cursorCount += show ? 1 : -1;
    SDL_ShowCursor(m_cursorCount >= 0 ? SDL_ENABLE : SDL_DISABLE);
    return m_cursorCount;
  }

  void KeepScreenSaverOff(bool off) override {
    if (off) {
      SDL_DisableScreenSaver();
    } else {
      SDL_EnableScreenSaver();
    }
  }

  void BringToFront(MessageTarget* window) override {
    // Erased first, so that a target stands in the stack only once however often it is raised.
    std::erase(m_stack, window);
    m_stack.insert(m_stack.begin(), window);
  }
  void Remove(MessageTarget* window) override { std::erase(m_stack, window); }
  MessageTarget* Front() const override { return m_stack.empty() ? nullptr : m_stack.front(); }
  EventSource& Events() override { return m_events; }

  // Turns one SDL event into key state and posted messages; false for the wake-up event.
  void Translate(const SDL_Event& event) {
    MessageTarget* front = Front();
    switch (event.type) {
      case SDL_KEYDOWN: {
        int key = VirtualKeyFor(event.key.keysym.sym);
        if (key == 0) break;
        // Key state is noted even when there is no front target to receive the message.
        NoteKeyDown(key);
        // Packed as in a Windows key message: repeat count 1 in the low word, scan code from bit
        // 16, and bit 30 set for a key already held. Scan code 0x29 gives 0x00290001, or
        // 0x40290001 on repeat.
        intptr_t lParam = 1 | (static_cast<intptr_t>(event.key.keysym.scancode & 0xFF) << 16);
        if (event.key.repeat) lParam |= intptr_t{1} << 30;
        if (front) m_queue.Post(front, kMessageKeyDown, static_cast<uintptr_t>(key), lParam);
        break;
      }
      case SDL_KEYUP: {
        int key = VirtualKeyFor(event.key.keysym.sym);
        // A release only updates the key state; no message is posted for it.
        if (key != 0) NoteKeyUp(key);
        break;
      }
      case SDL_MOUSEBUTTONDOWN:
        if (event.button.button == SDL_BUTTON_LEFT && front) {
          // Every second click of a quick pair is a double click, as the desktop counts them.
          bool doubleClick = event.button.clicks >= 2 && event.button.clicks % 2 == 0;
          m_queue.Post(front, doubleClick ? kMessageLeftButtonDoubleClick : kMessageLeftButtonDown,
                       0, MousePosition(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEBUTTONUP:
        if (event.button.button == SDL_BUTTON_LEFT && front) {
          m_queue.Post(front, kMessageLeftButtonUp, 0,
                       MousePosition(event.button.x, event.button.y));
        }
        break;
      case SDL_MOUSEMOTION:
        break;
      case SDL_QUIT:
        // Closing from the desktop leaves the way Escape does, with all its clean-up.
        if (front) m_queue.Post(front, kMessageKeyDown, static_cast<uintptr_t>(kKeyEscape), 0);
        break;
      case SDL_WINDOWEVENT:
        // The surface still holds the last picture, so an uncovered window is repainted without
        // asking the program to draw.
        if (event.window.event == SDL_WINDOWEVENT_EXPOSED) PresentSurface();
        break;
      default:
        break;
    }
  }

  // Takes every event that has arrived, without waiting.
  void DrainEvents() {
    SDL_Event event;
    while (SDL_PollEvent(&event)) Translate(event);
  }

  void PresentSurface() {
    // Uploads the whole surface each time, so callers need not track which parts changed.
    SDL_UpdateTexture(m_texture, nullptr, m_surface.Bits(), m_surface.Stride());
    SDL_RenderClear(m_renderer);
    // The surface is bottom-up: its first row in memory is the bottom of the screen.
    SDL_RenderCopyEx(m_renderer, m_texture, nullptr, nullptr, 0.0, nullptr, SDL_FLIP_VERTICAL);
    SDL_RenderPresent(m_renderer);
  }

 private:
  static intptr_t MousePosition(int x, int y) {
    // y goes in the high 16 bits and x in the low: (300, 200) gives 0x00C8012C. The masks keep a
    // negative x from spilling into y.
    return static_cast<intptr_t>((static_cast<uint32_t>(y & 0xFFFF) << 16) |
                                 static_cast<uint32_t>(x & 0xFFFF));
  }

  bool Fail(std::string* error) {
    if (error) *error = SDL_GetError();
    return false;
  }

  MessageQueue& m_queue;
  SdlEvents m_events;
  SdlPresenter m_presenter;
  SDL_Window* m_window = nullptr;
  SDL_Renderer* m_renderer = nullptr;
  SDL_Texture* m_texture = nullptr;
  Surface m_surface;
  std::vector<MessageTarget*> m_stack;
  int m_cursorCount = 0;
};

void SdlEvents::WaitForEvents(int timeoutMilliseconds) {
  SDL_Event event;
  // A negative timeout waits until something arrives.
  int got = timeoutMilliseconds < 0 ? SDL_WaitEvent(&event)
                                    : SDL_WaitEventTimeout(&event, timeoutMilliseconds);
  // After a timeout event holds nothing valid, so got is tested first.
  if (got && event.type != m_wake) m_window.Translate(event);
  while (SDL_PollEvent(&event)) {
    if (event.type != m_wake) m_window.Translate(event);
  }
}

void SdlPresenter::PresentNow() { m_window.PresentSurface(); }

void SdlPresenter::PresentFrame() {
  // Events that came during the frame are noted now, so that the long frame loops see the keys.
  m_window.DrainEvents();
  // Waits before showing the picture, so the pace governs when frames appear; the second drain
  // picks up input that came during the wait.
  m_pace.WaitForNextFrame();
  m_window.PresentSurface();
  m_window.DrainEvents();
}

}  // namespace

std::unique_ptr<DesktopWindow> OpenDesktopWindow(MessageQueue& queue, std::string* error) {
  // The program watches its own termination signals.
  SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1");
  // Keeps the full-screen window in place when another window takes the focus.
  SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
  if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0) {
    if (error) *error = SDL_GetError();
    return nullptr;
  }
  uint32_t wake = SDL_RegisterEvents(1);
  // SDL returns this value when no event numbers are left. No window object exists yet, so SDL is
  // shut down by hand here.
  if (wake == static_cast<uint32_t>(-1)) {
    if (error) *error = SDL_GetError();
    SDL_Quit();
    return nullptr;
  }
  // From here the window's destructor shuts SDL down, also when Open fails halfway.
  auto window = std::make_unique<SdlDesktopWindow>(queue, wake);
  if (!window->Open(error)) return nullptr;
  return window;
}

}  // namespace platform
