#pragma once
// The caption step: after a picture item's transition ran to its end, its captions (the first
// kMaxShownCaptions of them) are laid out once and animated together over kCaptionSteps + 1
// steps, each step composed on the canvas's presentation bitmap, put on dc at the stage origin
// and handed to dc's presenter as a frame (the window holds it to the frame pace; a memory device
// context just keeps it).
// Escape (in manual advance mode also Page Up or Page Down), pressed since the last query, stops
// after the step being shown; the stage keeps that step's captions and every effect that began
// gets its End. The key presses stay queued for the window's own key handling.
//
// The canvas must have its buffers; the picture is the item's picture, and without one nothing
// happens. Runs on the player window's thread.

#include <list>

#include "film/caption.h"
#include "platform/device_context.h"

class PictureSource;
class StageCanvas;

inline constexpr int kMaxShownCaptions = 10;
inline constexpr int kCaptionSteps = 32;

void PlayCaptions(StageCanvas& canvas, platform::DeviceContext& dc,
                  const std::list<Caption>& captions, const PictureSource* picture,
                  int advanceMode);
