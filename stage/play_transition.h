#pragma once
// The transition driver: prepares the canvas's old and new buffers by what was showing, then runs
// the item's transition frame by frame onto the window, back to back.

#include "platform/device_context.h"

class PictureSource;
class StageCanvas;

// 1 when the transition ran to its end or the picture was put up at once; 0 without a coming
// picture (nothing drawn) or when Escape (in manual mode also Page Up or Page Down) interrupted it.
int PlayTransition(StageCanvas* canvas, platform::DeviceContext& dc, const PictureSource* leaving,
                   const PictureSource* coming, int t, int n, int leavingKind, int advanceMode);
