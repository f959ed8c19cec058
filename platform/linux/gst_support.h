#pragma once
// What every GStreamer pipeline of the platform layer shares: one initialisation, the audio
// output named by BRONTAVEL_AUDIO_SINK, the MIDI sound font, and reading a pipeline's bus
// without waiting.

#include <gst/gst.h>

#include <cstdint>
#include <string>

namespace platform::gst {

// Initialises GStreamer once for the process; false when it cannot be.
bool EnsureInitialised();

// A new bin from BRONTAVEL_AUDIO_SINK (default autoaudiosink); null when it cannot be made.
GstElement* MakeAudioSink();

// The General MIDI sound font for fluiddec: BRONTAVEL_SOUNDFONT, else the one Debian installs.
std::string SoundFontPath();

// What arrived on a bus since the last look.
struct BusNews {
  bool endOfStream = false;
  bool error = false;
  bool prerolled = false;
};
BusNews DrainBus(GstElement* pipeline);

class TrialErrors;

// Changes the pipeline to paused and waits until it has prerolled, failed, or the time is up.
// Failure is seen in the change's own return, in the pipeline's state, in an error on the bus
// and, given trial, in an error decodebin held back. 1 prerolled, 0 failed, -1 time up.
int Preroll(GstElement* pipeline, uint64_t timeoutMilliseconds, BusNews* news,
            const TrialErrors* trial = nullptr);

// Drops the pipeline: to the null state, then unreferenced.
void DropPipeline(GstElement*& pipeline);

}  // namespace platform::gst
