/*
 * Holds the shared steps of a pipeline's life: starting GStreamer, choosing the sound output and
 * sound font from the environment, prerolling, reading the bus and tearing down. Preroll and
 * DrainBus both take messages off the bus and fold them into a BusNews through Note. A message
 * taken by one is gone for the other, so callers must act on the news they receive.
 * EnsureInitialised has to succeed before elements are made.
 */
#include "platform/linux/gst_support.h"

#include <algorithm>
#include <cstdlib>
#include <mutex>

#include "platform/linux/gst_trial_errors.h"

namespace platform::gst {

bool EnsureInitialised() {
  static std::once_flag once;
  static bool ready = false;
  // Threads that arrive during the first call wait for it, and a failure is remembered, not tried
  // again.
  std::call_once(once, [] { ready = gst_init_check(nullptr, nullptr, nullptr); });
  return ready;
}

GstElement* MakeAudioSink() {
  const char* setting = std::getenv("BRONTAVEL_AUDIO_SINK");
  const char* description = setting && *setting ? setting : "autoaudiosink";
  GError* error = nullptr;
  // TRUE gives the bin outer pads for the unlinked pads inside, so a whole chain can serve as one
  // sink.
  GstElement* sink = gst_parse_bin_from_description(description, TRUE, &error);
  if (error) {
    g_error_free(error);
    if (sink) gst_object_unref(sink);
    return nullptr;
  }
  return sink;
}

std::string SoundFontPath() {
  const char* setting = std::getenv("BRONTAVEL_SOUNDFONT");
  return setting && *setting ? setting : "/usr/share/sounds/sf2/FluidR3_GM.sf2";
}

namespace {

void Note(GstElement* pipeline, GstMessage* message, BusNews* news) {
  switch (GST_MESSAGE_TYPE(message)) {
    case GST_MESSAGE_EOS:
      news->endOfStream = true;
      break;
    case GST_MESSAGE_ERROR:
      news->error = true;
      break;
    case GST_MESSAGE_ASYNC_DONE:
      // Only the pipeline's own message means that the whole of it has prerolled.
      if (GST_MESSAGE_SRC(message) == GST_OBJECT(pipeline)) news->prerolled = true;
      break;
    default:
      break;
  }
}

constexpr int kWatched = GST_MESSAGE_EOS | GST_MESSAGE_ERROR | GST_MESSAGE_ASYNC_DONE;

}  // namespace

BusNews DrainBus(GstElement* pipeline) {
  BusNews news;
  if (!pipeline) return news;
  GstBus* bus = gst_element_get_bus(pipeline);
  while (GstMessage* message = gst_bus_pop_filtered(bus, GstMessageType(kWatched))) {
    Note(pipeline, message, &news);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return news;
}

// The news is added to and not cleared first, so pass a fresh BusNews; a flag left from before
// would end the wait.
int Preroll(GstElement* pipeline, uint64_t timeoutMilliseconds, BusNews* news,
            const TrialErrors* trial) {
  // An error lost inside a bin posts nothing, so the wait looks again at this pace.
  constexpr gint64 kLookMicroseconds = 20000;
  const gint64 deadline = g_get_monotonic_time() + gint64(timeoutMilliseconds) * 1000;
  GstBus* bus = gst_element_get_bus(pipeline);
  int result = -1;
  if (gst_element_set_state(pipeline, GST_STATE_PAUSED) == GST_STATE_CHANGE_FAILURE) result = 0;
  while (result < 0) {
    // With 5000 microseconds left the wait is 5000 and not 20000, times 1000 for nanoseconds, so
    // the deadline is not overrun by a full step.
    const gint64 left = deadline - g_get_monotonic_time();
    if (left <= 0) break;
    if (GstMessage* message =
            gst_bus_timed_pop_filtered(bus, GstClockTime(std::min(left, kLookMicroseconds)) * 1000,
                                       GstMessageType(kWatched))) {
      Note(pipeline, message, news);
      gst_message_unref(message);
    }
    if (news->error) {
      result = 0;
    } else if (news->prerolled) {
      result = 1;
    } else if (trial && trial->Lost()) {
      result = 0;
    } else {
      // Reached without an async-done (nothing to preroll), or failed in a state change.
      GstState state = GST_STATE_VOID_PENDING, pending = GST_STATE_VOID_PENDING;
      // A timeout of 0 asks for the state without waiting.
      const GstStateChangeReturn now = gst_element_get_state(pipeline, &state, &pending, 0);
      if (now == GST_STATE_CHANGE_FAILURE)
        result = 0;
      else if (now != GST_STATE_CHANGE_ASYNC && state >= GST_STATE_PAUSED)
        result = 1;
    }
  }
  // An error queued behind the preroll still fails it.
  if (result == 1) {
    while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
      Note(pipeline, message, news);
      gst_message_unref(message);
    }
    if (news->error) result = 0;
  }
  gst_object_unref(bus);
  return result;
}

// An element must be in the null state before its last reference goes. Clearing the caller's
// pointer makes a second call harmless.
void DropPipeline(GstElement*& pipeline) {
  if (!pipeline) return;
  gst_element_set_state(pipeline, GST_STATE_NULL);
  gst_object_unref(pipeline);
  pipeline = nullptr;
}

}  // namespace platform::gst
