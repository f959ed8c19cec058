/*
 * Tells whether clips can be played by making a playbin and an appsink and joining them, without
 * opening a clip or starting a pipeline; whichever elements were made are released again.
 */
#include <gst/gst.h>

#include "platform/clip_player_probe.h"
#include "platform/linux/gst_support.h"

namespace platform {

bool ClipPlayerAvailable() {
  if (!gst::EnsureInitialised()) return false;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  bool available = playbin != nullptr && sink != nullptr;
  if (available) {
    g_object_set(playbin, "video-sink", sink, nullptr);  // playbin takes the sink over
    sink = nullptr;
  }
  if (sink) gst_object_unref(sink);
  if (playbin) gst_object_unref(playbin);
  return available;
}

}  // namespace platform
