/*
 * Finds out whether clips can play by joining COM on this thread, then creating a DirectShow
 * filter graph and releasing it at once; no clip is opened.
 */
#include <windows.h>
// After windows.h:
#include <dshow.h>

#include "platform/clip_player_probe.h"
#include "platform/windows/thread_com.h"

namespace platform {

bool ClipPlayerAvailable() {
  if (!windows::JoinComOnThisThread()) return false;
  IGraphBuilder* graph = nullptr;
  if (FAILED(CoCreateInstance(CLSID_FilterGraph, nullptr, CLSCTX_INPROC_SERVER, IID_IGraphBuilder,
                              reinterpret_cast<void**>(&graph))))
    return false;
  graph->Release();
  return true;
}

}  // namespace platform
