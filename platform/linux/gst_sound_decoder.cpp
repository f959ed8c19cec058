// A sound file decoded whole: filesrc ! wavparse (or midiparse ! fluiddec) !
// audioconvert ! audioresample ! 16-bit stereo ! appsink, pulled as fast as the
// decoder runs.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>

#include <cstring>

#include "platform/linux/gst_support.h"
#include "platform/sound_decoder.h"

namespace platform {

namespace {

// Unlike an empty answer, the default text lets the caller always append a reason. The break ends
// the loop after the first error, so later ones stay on the bus.
std::string BusError(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string text = "the decoder stopped";
  while (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    if (error) {
      text = error->message;
      g_error_free(error);
    }
    gst_message_unref(message);
    break;
  }
  gst_object_unref(bus);
  return text;
}

}  // namespace

// Gives interleaved stereo at the given rate. On failure samples is empty and error says why.
bool DecodeSoundFile(const std::string& path, AudioFileType type, int rate,
                     std::vector<int16_t>& samples, std::string& error) {
  samples.clear();
  if (!gst::EnsureInitialised()) {
    error = "GStreamer cannot be started";
    return false;
  }
  const char* parse = type == AudioFileType::kWave ? "wavparse" : "midiparse";
  GstElement* pipeline = gst_pipeline_new(nullptr);
  GstElement* source = gst_element_factory_make("filesrc", nullptr);
  GstElement* parser = gst_element_factory_make(parse, nullptr);
  // Stays null for a wave file, which has no synthesiser in its chain; later steps test this
  // pointer to choose the chain.
  GstElement* synth =
      type == AudioFileType::kMidi ? gst_element_factory_make("fluiddec", nullptr) : nullptr;
  GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
  GstElement* resample = gst_element_factory_make("audioresample", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  // Nothing is in the pipeline yet, so each element that was made has to be released by itself.
  if (!pipeline || !source || !parser || !convert || !resample || !sink ||
      (type == AudioFileType::kMidi && !synth)) {
    for (GstElement* e : {pipeline, source, parser, synth, convert, resample, sink})
      if (e) gst_object_unref(e);
    error = type == AudioFileType::kWave
                ? "GStreamer's wavparse is missing (Debian package "
                  "gstreamer1.0-plugins-good)"
                : "GStreamer's midiparse or fluiddec is missing (Debian package "
                  "gstreamer1.0-plugins-bad)";
    return false;
  }
  g_object_set(source, "location", path.c_str(), nullptr);
  // The temporary string lives until the call ends, and the property keeps its own copy.
  if (synth) g_object_set(synth, "soundfont", gst::SoundFontPath().c_str(), nullptr);
  GstCaps* caps = gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                      G_TYPE_INT, rate, "channels", G_TYPE_INT, 2, "layout",
                                      G_TYPE_STRING, "interleaved", nullptr);
  // Without the clock, a long piece is decoded in as little time as the machine needs instead of
  // its playing time.
  g_object_set(sink, "caps", caps, "sync", FALSE, nullptr);
  gst_caps_unref(caps);
  // The pipeline now owns the elements, so the sink pointer is valid only until DropPipeline.
  gst_bin_add_many(GST_BIN(pipeline), source, parser, convert, resample, sink, nullptr);
  bool linked;
  if (synth) {
    gst_bin_add(GST_BIN(pipeline), synth);
    linked = gst_element_link_many(source, parser, synth, convert, resample, sink, nullptr);
  } else {
    linked = gst_element_link_many(source, parser, convert, resample, sink, nullptr);
  }
  // The error text is read before the pipeline, and its bus with it, is dropped.
  if (!linked || gst_element_set_state(pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
    error = "cannot decode " + path + ": " + BusError(pipeline);
    gst::DropPipeline(pipeline);
    return false;
  }
  // Waits without a time limit for the next sample. Null comes at the end of the stream or when
  // the sink is stopped, and the checks after the loop tell these apart.
  while (GstSample* sample = gst_app_sink_pull_sample(GST_APP_SINK(sink))) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // The buffer's size is in bytes: 8192 bytes add 4096 values, which are 2048 stereo frames.
      const std::size_t count = map.size / sizeof(int16_t);
      const std::size_t at = samples.size();
      samples.resize(at + count);
      std::memcpy(samples.data() + at, map.data, count * sizeof(int16_t));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  // Read while the sink still exists. The end alone does not prove success, since an element that
  // fails may also send an end of stream; therefore the bus is searched for an error as well.
  const bool ended = gst_app_sink_is_eos(GST_APP_SINK(sink));
  GstBus* bus = gst_element_get_bus(pipeline);
  GstMessage* failure = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
  gst_object_unref(bus);
  if (failure) {
    GError* gerror = nullptr;
    gst_message_parse_error(failure, &gerror, nullptr);
    error = "cannot decode " + path + ": " + (gerror ? gerror->message : "the decoder stopped");
    if (gerror) g_error_free(gerror);
    gst_message_unref(failure);
  } else if (!ended) {
    error = "cannot decode " + path + ": the decoder stopped";
  }
  gst::DropPipeline(pipeline);
  // The message was already released above, so failure serves here only as a flag and must not be
  // read through. Sound decoded before the failure is discarded.
  if (failure || !ended) {
    samples.clear();
    return false;
  }
  // An odd last value would leave half a stereo pair: 9 values become 8.
  samples.resize(samples.size() / 2 * 2);
  return true;
}

}  // namespace platform
