// Sound files on GStreamer: filesrc ! wavparse (or midiparse ! fluiddec) ! audioconvert !
// audioresample ! the audio output. Opening prerolls the pipeline, so a file that is missing,
// damaged or of another kind fails there, as a device open would; everything after returns at once.

#include <gst/gst.h>

#include <cstdio>
#include <string>

#include "platform/audio_device.h"
#include "platform/linux/gst_support.h"

namespace platform {

namespace {

// Loading a General MIDI sound font takes a while; a wave file prerolls in milliseconds.
constexpr uint64_t kPrerollMilliseconds = 10000;

// Controls one prerolled pipeline, which it owns until the destructor drops it. Errors and the end
// of the sound arrive on the pipeline's bus, so each public operation calls Look first to bring
// the flags up to date. An error is permanent for the stream, while a seek to the start clears the
// end.
class GstAudioStream final : public AudioStream {
 public:
  explicit GstAudioStream(GstElement* pipeline) : m_pipeline(pipeline) {}
  ~GstAudioStream() override { gst::DropPipeline(m_pipeline); }

  int Play() override {
    Look();
    if (m_failed) return kAudioCommandFailed;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return kAudioCommandFailed;
    m_playing = true;
    return kAudioOk;
  }

  int PlayFromStart() override {
    Look();
    if (m_failed) return kAudioCommandFailed;
    if (!SeekStart()) return kAudioCommandFailed;
    // Cleared only after the seek has worked; otherwise Mode would report an ended sound as
    // playing.
    m_ended = false;
    return Play();
  }

  int SeekToStart() override {
    Look();
    if (m_failed) return kAudioCommandFailed;
    // Paused before the seek, so that the sound is not heard again from its start.
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_playing = false;
    if (!SeekStart()) return kAudioCommandFailed;
    m_ended = false;
    return kAudioOk;
  }

  // Keeps the position, so a later Play goes on from there, and reports success even after an
  // error.
  int Stop() override {
    Look();
    gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_playing = false;
    return kAudioOk;
  }

  int Mode(AudioMode* mode) override {
    Look();
    if (m_failed)
      *mode = AudioMode::kNotReady;
    else if (m_playing && !m_ended)
      *mode = AudioMode::kPlaying;
    else
      *mode = AudioMode::kStopped;
    return kAudioOk;
  }

 private:
  void Look() {
    gst::BusNews news = gst::DrainBus(m_pipeline);
    // News is added to the flags, so a later look that finds nothing does not erase an earlier end
    // or error.
    m_ended = m_ended || news.endOfStream;
    m_failed = m_failed || news.error;
  }
  bool SeekStart() {
    // The flush discards data already queued, and the accurate flag asks for exactly position 0.
    return gst_element_seek_simple(m_pipeline, GST_FORMAT_TIME,
                                   GstSeekFlags(GST_SEEK_FLAG_FLUSH | GST_SEEK_FLAG_ACCURATE), 0);
  }

  GstElement* m_pipeline;
  bool m_playing = false;
  bool m_ended = false;
  bool m_failed = false;
};

GstElement* Make(const char* factory) { return gst_element_factory_make(factory, nullptr); }

}  // namespace

// Builds and prerolls the pipeline for the file type. On any failure *out is left empty.
int OpenAudioFile(const std::string& path, AudioFileType type, std::unique_ptr<AudioStream>* out) {
  out->reset();
  // Tells a file that cannot be opened from a damaged one, as both would otherwise fail in the
  // preroll.
  if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
    std::fclose(f);
  } else {
    return kAudioCannotOpenFile;
  }
  if (!gst::EnsureInitialised()) return kAudioNoDevice;
  GstElement* sink = gst::MakeAudioSink();
  if (!sink) return kAudioNoDevice;
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* source = Make("filesrc");
  GstElement* convert = Make("audioconvert");
  GstElement* resample = Make("audioresample");
  GstElement* parse = Make(type == AudioFileType::kWave ? "wavparse" : "midiparse");
  GstElement* synth = type == AudioFileType::kMidi ? Make("fluiddec") : nullptr;
  const bool made =
      pipeline && source && convert && resample && parse && (type == AudioFileType::kWave || synth);
  if (!made) {
    // Nothing has joined the pipeline yet, so each element is released by itself.
    for (GstElement* e : {source, convert, resample, parse, synth, sink})
      if (e) gst_object_unref(e);
    if (pipeline) gst_object_unref(pipeline);
    return kAudioNoDevice;
  }
  g_object_set(source, "location", path.c_str(), nullptr);
  // The pipeline takes ownership of the elements here, so later failures drop only the pipeline.
  gst_bin_add_many(GST_BIN(pipeline), source, parse, convert, resample, sink, nullptr);
  bool linked;
  if (synth) {
    g_object_set(synth, "soundfont", gst::SoundFontPath().c_str(), nullptr);
    gst_bin_add(GST_BIN(pipeline), synth);
    linked = gst_element_link_many(source, parse, synth, convert, resample, sink, nullptr);
  } else {
    linked = gst_element_link_many(source, parse, convert, resample, sink, nullptr);
  }
  gst::BusNews news;
  if (!linked || gst::Preroll(pipeline, kPrerollMilliseconds, &news) != 1) {
    gst::DropPipeline(pipeline);
    return kAudioBadFormat;
  }
  *out = std::make_unique<GstAudioStream>(pipeline);
  return kAudioOk;
}

}  // namespace platform
