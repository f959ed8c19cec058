#include "stage/play_transition.h"

#include "film/film_item.h"
#include "platform/key_state.h"
#include "stage/stage_canvas.h"

namespace {

bool PressedSinceLastQuery(int key) {
  return (platform::GetAsyncKeyState(key) & platform::kKeyPressedSinceLastQuery) != 0;
}

bool UserInterrupts(int advanceMode) {
  // Each query clears its key's pressed bit: a key asked after one that answered keeps its bit.
  return PressedSinceLastQuery(platform::kKeyEscape) ||
         (advanceMode == ADVANCE_MANUAL && (PressedSinceLastQuery(platform::kKeyPageUp) ||
                                            PressedSinceLastQuery(platform::kKeyPageDown)));
}

// The coming picture as the effect's last frame, in one frame.
int PutUpAtOnce(StageCanvas& canvas, platform::DeviceContext& dc, int t, int n) {
  canvas.BeginTransition(t);
  canvas.TransitionFrame(t, dc, n, n);
  canvas.EndTransition(t);
  return 1;
}

}  // namespace

int PlayTransition(StageCanvas* canvas, platform::DeviceContext& dc, const PictureSource* leaving,
                   const PictureSource* coming, int t, int n, int leavingKind, int advanceMode) {
  if (canvas == nullptr || coming == nullptr) return 0;
  switch (leavingKind) {
    case KIND_PICTURE:
      canvas->PrepareFromScreen(dc, *coming);
      break;
    case KIND_VIDEO:
      if (leaving == nullptr) {
        canvas->PrepareFromScreen(dc, *coming);
        return PutUpAtOnce(*canvas, dc, t, n);
      }
      canvas->PreparePair(dc, *leaving, *coming);
      break;
    case KIND_PRESENTATION:
      canvas->PrepareFromScreen(dc, *coming);
      return PutUpAtOnce(*canvas, dc, t, n);
    default:
      break;  // the buffers as they are
  }
  // No effect to run, or no frames to run it over: the coming picture at once.
  if (t < 0 || t >= kTransitionCount || n < 1) return PutUpAtOnce(*canvas, dc, t, n);

  canvas->BeginTransition(t);
  for (int i = 0; i <= n; ++i) {
    canvas->TransitionFrame(t, dc, i, n);
    if (UserInterrupts(advanceMode)) {
      canvas->EndTransition(t);
      return 0;
    }
  }
  canvas->EndTransition(t);
  return 1;
}
