#pragma once
// Steers a filter graph's rendering to the video renderer that draws into its window with GDI.
// The renderers that draw through Direct3D show nothing from a child window under Wine. The
// graph still makes the renderer itself, on its own thread with a message loop, which the
// renderer's window needs: the thread that builds a clip does not handle window messages.

#include <windows.h>
// After windows.h:
#include <dshow.h>

namespace platform::windows {

// False when the graph takes no such choice; it then renders as it would.
bool PreferWindowRenderer(IGraphBuilder* graph);

}  // namespace platform::windows
