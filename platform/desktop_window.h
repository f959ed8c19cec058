#pragma once
// The desktop window: one borderless full-screen window on the user's display, with a 24-bit
// backing surface that reaches the screen through its frame presenter. The program's windows are
// logical windows stacked on it: the one in front gets the keys, the clicks and the close request,
// as messages posted to the window thread's queue.

#include <memory>
#include <string>

#include "platform/device_context.h"
#include "platform/frame_presenter.h"
#include "platform/message_queue.h"
#include "platform/surface.h"

namespace platform {

class DesktopWindow {
 public:
  virtual ~DesktopWindow() = default;

  virtual int Width() const = 0;
  virtual int Height() const = 0;
  virtual Surface& BackingSurface() = 0;
  virtual FramePresenter& Presenter() = 0;
  // The window's device context: drawing on the backing surface, presented by the presenter.
  DeviceContext GetDC() { return DeviceContext(&BackingSurface(), &Presenter()); }

  virtual void SetTitle(const char* title) = 0;
  // A 24-bit picture for the task bar and the window switcher.
  virtual void SetIcon(const Surface& icon) = 0;
  // Counts like ShowCursor: the cursor shows while the count is not negative.
  virtual int ShowCursor(bool show) = 0;
  virtual void KeepScreenSaverOff(bool off) = 0;

  // Logical windows, front to back. Input goes to the front one; the desktop's request to close
  // the window arrives there as the Escape key.
  virtual void BringToFront(MessageTarget* window) = 0;
  virtual void Remove(MessageTarget* window) = 0;
  virtual MessageTarget* Front() const = 0;

  // The source the queue waits on for the window's events.
  virtual EventSource& Events() = 0;
};

// Opens the desktop window and makes it the queue's event source. Null, with the reason in
// `error`, when no display can be opened.
std::unique_ptr<DesktopWindow> OpenDesktopWindow(MessageQueue& queue, std::string* error);

}  // namespace platform
