#pragma once
// The window that the media classes draw on and ask repaints of: its message target, the queue of
// its thread, and its device context (backing surface and presenter).

#include "platform/device_context.h"
#include "platform/message_queue.h"
#include "platform/rect.h"
#include "platform/surface.h"
#include "platform/window_messages.h"

struct MediaWindow {
  platform::MessageTarget* pTarget = nullptr;
  platform::MessageQueue* pQueue = nullptr;
  platform::DeviceContext* pDC = nullptr;

  // The window's rectangle: the whole of its backing surface.
  platform::Rect WindowRect() const {
    const platform::Surface* surface = pDC ? pDC->SelectedSurface() : nullptr;
    return surface ? platform::Rect{0, 0, surface->Width(), surface->Height()} : platform::Rect{};
  }
  void Invalidate(bool erase) const {
    if (pQueue && pTarget) pQueue->Invalidate(pTarget, erase);
  }
  void Update() const {
    if (pQueue && pTarget) pQueue->Update(pTarget);
  }
};
