#pragma once
// Putting the window's backing surface on the display. A paint is shown at once; a frame of a
// transition or caption step is held until one frame period after the previous frame, so that a
// film's frame count lasts the same everywhere (a machine too slow for the pace shows its frames
// back to back).

namespace platform {

inline constexpr int kFramePeriodMilliseconds = 40;

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // After a paint: the surface as it stands, now.
  virtual void PresentNow() = 0;
  // After an animation frame: no sooner than one frame period after the previous frame.
  virtual void PresentFrame() = 0;
};

}  // namespace platform
