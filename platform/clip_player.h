#pragma once
// Video clips: built for a file (failing where the clip cannot be rendered), paused until the
// first frame is ready, run, polled for their completion events, and released by destruction.
// Frames arrive on a streaming thread; the window thread takes the newest one and draws it.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "platform/rect.h"
#include "platform/surface.h"

namespace platform {

enum class ClipEvent { kComplete = 1, kUserAbort = 2, kError = 3 };

class ClipPlayer {
 public:
  virtual ~ClipPlayer() = default;
  // Waits until the first frame is ready (or the clip failed). 1 when it is.
  virtual int PauseUntilReady() = 0;
  // A clip that draws itself, in a window of its own, is shown from here on over this rectangle
  // of the desktop window and hands out no frames. A clip whose frames are taken ignores it.
  virtual void PlaceVideo(const Rect& rect) { (void)rect; }
  virtual int Run() = 0;
  virtual int Pause() = 0;
  // Called on a streaming thread whenever a new frame is ready; it should only post a message.
  virtual void SetFrameReady(std::function<void()> notify) = 0;
  // The newest frame not yet taken, as a top-down copy into frame (resized to the clip's size).
  // False when no new frame came since the last call.
  virtual bool TakeFrame(Surface* frame) = 0;
  // The completion event: set while an event waits to be taken.
  virtual bool EventSignalled() = 0;
  // Takes the next event; false when there is none.
  virtual bool GetEvent(ClipEvent* event) = 0;
  // Ends the clip as the user would: a kUserAbort event follows.
  virtual void Abort() = 0;
  virtual int VideoWidth() const = 0;
  virtual int VideoHeight() const = 0;
};

// 0 and the player, or nonzero when the file is missing, has no video stream or no decoder for it
// (3 when the clip failed to get ready, 5 when it was still not ready at the time limit).
// The clip's sound goes to the audio output (BRONTAVEL_AUDIO_SINK).
int BuildClipPlayer(const std::string& path, std::unique_ptr<ClipPlayer>* out);

}  // namespace platform
