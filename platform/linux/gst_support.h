#pragma once
// What every GStreamer pipeline of the platform layer shares: one initialisation, the audio
// output named by BRONTAVEL_AUDIO_SINK, and reading a pipeline's bus without waiting.

#include <gst/gst.h>

#include <cstdint>

namespace platform::gst {

// Initialises GStreamer once for the process; false when it cannot be.
bool EnsureInitialised();

// A new bin from BRONTAVEL_AUDIO_SINK (default autoaudiosink); null when it cannot be made.
GstElement* MakeAudioSink();

// What arrived on a bus since the last look.
struct BusNews {
  bool endOfStream = false;
  bool error = false;
  bool prerolled = false;
};
BusNews DrainBus(GstElement* pipeline);

// Waits until the pipeline has prerolled after a change to paused, fails, or the time is up.
// 1 prerolled, 0 failed, -1 time up.
int WaitForPreroll(GstElement* pipeline, uint64_t timeoutMilliseconds, BusNews* news);

// Drops the pipeline: to the null state, then unreferenced.
void DropPipeline(GstElement*& pipeline);

}  // namespace platform::gst
