#pragma once
// Puts a composed frame of the stage on the screen. The window layer implements it over its
// window; the preview tool records the frames instead.

class StageCanvas;

class FramePresenter {
 public:
  virtual ~FramePresenter() = default;
  // The presentation bitmap of the canvas holds the frame (PresentStage puts it on a window).
  virtual void PresentFrame(StageCanvas& canvas) = 0;
};
