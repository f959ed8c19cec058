// Clips read for an export: uridecodebin, its decoded video through videoconvert to a BGR app
// sink, or its decoded sound through audioconvert ! audioresample to a 16-bit stereo app sink.
// The branch is built when its stream appears; every other stream goes to a fake sink, so nothing
// waits on it. Pulls wait a little at a time, looking at the bus between,
// so that a failed pipeline never leaves a pull waiting.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <cstring>
#include <filesystem>
#include <mutex>

#include "platform/clip_reader.h"
#include "platform/linux/gst_support.h"

namespace platform {

namespace {

// Bounds the preroll in Open and, separately, the wait for one sample in Pull.
constexpr uint64_t kPrerollMilliseconds = 10000;
// Longest wait in the sink before Pull looks at the bus again.
constexpr GstClockTime kPullStep = 50 * GST_MSECOND;

// What the pipeline wants of a clip, and the app sink made for it once its stream came.
struct Branch {
  // Set by Open and dropped by ClipPipeline's destructor; MakeBranch and OnPadAdded add elements
  // to it.
  GstElement* pipeline = nullptr;
  bool video = true;
  int rate = 48000;
  // Guards sink, which is set from the pad-added handler, possibly on a streaming thread, while
  // the reader asks for it.
  std::mutex mutex;
  GstElement* sink = nullptr;  // our own reference
};

// Builds the converter chain and returns its first element, to which OnPadAdded links the
// decoder's pad; null makes the caller use a fake sink. The sink does not follow the clock, so
// decoding runs at full speed, and a video queue that holds 4 frames makes the decoder wait
// instead of dropping any.
GstElement* MakeBranch(Branch& branch) {
  GstElement* convert =
      gst_element_factory_make(branch.video ? "videoconvert" : "audioconvert", nullptr);
  GstElement* resample =
      branch.video ? nullptr : gst_element_factory_make("audioresample", nullptr);
  GstElement* sink = gst_element_factory_make("appsink", nullptr);
  if (!convert || !sink || (!branch.video && !resample)) {
    for (GstElement* e : {convert, resample, sink})
      if (e) gst_object_unref(e);
    return nullptr;
  }
  // The copies further down rely on these formats: 3 bytes per pixel for video, and interleaved
  // 16-bit pairs for sound, which can be copied straight into int16_t values.
  GstCaps* caps = branch.video
                      ? gst_caps_from_string("video/x-raw,format=BGR")
                      : gst_caps_new_simple("audio/x-raw", "format", G_TYPE_STRING, "S16LE", "rate",
                                            G_TYPE_INT, branch.rate, "channels", G_TYPE_INT, 2,
                                            "layout", G_TYPE_STRING, "interleaved", nullptr);
  // Frames are pulled one by one; the sound (small) is taken as it comes.
  g_object_set(sink, "caps", caps, "sync", FALSE, "max-buffers", branch.video ? 4u : 0u, nullptr);
  gst_caps_unref(caps);
  // Elements must share a bin before they can be linked. The pipeline takes over their references
  // here.
  gst_bin_add_many(GST_BIN(branch.pipeline), convert, sink, nullptr);
  bool linked;
  if (resample) {
    gst_bin_add(GST_BIN(branch.pipeline), resample);
    linked = gst_element_link_many(convert, resample, sink, nullptr);
    gst_element_sync_state_with_parent(resample);
  } else {
    linked = gst_element_link(convert, sink);
  }
  // Elements added to a pipeline that has already left the null state do not follow it by
  // themselves. The sink is brought up before the converter that feeds it.
  gst_element_sync_state_with_parent(sink);
  gst_element_sync_state_with_parent(convert);
  if (!linked) return nullptr;
  std::lock_guard<std::mutex> lock(branch.mutex);
  // The extra reference keeps the sink valid independently of the pipeline, and a set pointer
  // tells OnPadAdded that the branch is taken.
  if (!branch.sink) branch.sink = GST_ELEMENT(gst_object_ref(sink));
  return convert;
}

// Called for each stream the decoder exposes. The first one of the wanted kind gets the branch:
// for a clip with a picture and two sound tracks read for its sound, the first track goes to the
// app sink, the second track and the picture to fake sinks.
void OnPadAdded(GstElement*, GstPad* pad, gpointer data) {
  Branch& branch = *static_cast<Branch*>(data);
  // A new pad may not have fixed caps yet; then the caps it could produce are asked for instead.
  GstCaps* caps = gst_pad_get_current_caps(pad);
  if (!caps) caps = gst_pad_query_caps(pad, nullptr);
  const char* name = caps && gst_caps_get_size(caps) > 0
                         ? gst_structure_get_name(gst_caps_get_structure(caps, 0))
                         : "";
  // The name points into the caps, so it is compared before they are released.
  const bool wanted = std::strcmp(name, branch.video ? "video/x-raw" : "audio/x-raw") == 0;
  if (caps) gst_caps_unref(caps);
  bool taken;
  {
    // The lock ends with this block because MakeBranch takes the same mutex, which cannot be
    // locked twice by one thread.
    std::lock_guard<std::mutex> lock(branch.mutex);
    taken = branch.sink != nullptr;
  }
  GstElement* target = nullptr;
  if (wanted && !taken) target = MakeBranch(branch);
  if (!target) {
    target = gst_element_factory_make("fakesink", nullptr);
    if (!target) return;
    // Without the clock, the unwanted stream is thrown away as fast as it is decoded and does not
    // slow the wanted one.
    g_object_set(target, "sync", FALSE, nullptr);
    gst_bin_add(GST_BIN(branch.pipeline), target);
    gst_element_sync_state_with_parent(target);
  }
  GstPad* sinkPad = gst_element_get_static_pad(target, "sink");
  gst_pad_link(pad, sinkPad);
  gst_object_unref(sinkPad);
}

// Takes the first error queued on the bus without waiting; the text is empty when there is none.
std::string BusError(GstElement* pipeline) {
  GstBus* bus = gst_element_get_bus(pipeline);
  std::string text;
  if (GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR)) {
    GError* error = nullptr;
    gst_message_parse_error(message, &error, nullptr);
    text = error ? error->message : "the decoder stopped";
    if (error) g_error_free(error);
    gst_message_unref(message);
  }
  gst_object_unref(bus);
  return text;
}

// A clip's pipeline for one kind of stream, prerolled.
class ClipPipeline {
 public:
  ClipPipeline(bool video, int rate) {
    m_branch.video = video;
    m_branch.rate = rate;
  }
  // The pipeline is stopped first, which ends the threads that could still run OnPadAdded on
  // m_branch. DropPipeline accepts null, so this also works after an Open that failed early.
  ~ClipPipeline() {
    gst::DropPipeline(m_branch.pipeline);
    if (m_branch.sink) gst_object_unref(m_branch.sink);
  }
  // Not copyable, because the signal handler holds the address of m_branch.
  ClipPipeline(const ClipPipeline&) = delete;
  ClipPipeline& operator=(const ClipPipeline&) = delete;

  // On success the pipeline is playing, though the sink may still be null when the clip has no
  // stream of the wanted kind; the callers deal with that. After a failure the object is only good
  // for destroying.
  bool Open(const std::string& path, std::string& error) {
    std::error_code failure;
    const std::filesystem::path absolute = std::filesystem::absolute(path, failure);
    if (failure || !std::filesystem::is_regular_file(absolute, failure)) {
      error = "the clip is missing";
      return false;
    }
    if (!gst::EnsureInitialised()) {
      error = "GStreamer cannot be started";
      return false;
    }
    m_branch.pipeline = gst_pipeline_new(nullptr);
    GstElement* decode = gst_element_factory_make("uridecodebin", nullptr);
    if (!m_branch.pipeline || !decode) {
      if (decode) gst_object_unref(decode);
      error = "GStreamer's uridecodebin is missing (Debian package gstreamer1.0-plugins-base)";
      return false;
    }
    gchar* uri = gst_filename_to_uri(absolute.c_str(), nullptr);
    // Both kinds decoded, so that a clip without the one wanted still plays through.
    GstCaps* raw = gst_caps_from_string("video/x-raw;audio/x-raw");
    g_object_set(decode, "uri", uri, "caps", raw, nullptr);
    gst_caps_unref(raw);
    g_free(uri);
    // Connected before the pipeline starts, so that no pad appears unseen.
    g_signal_connect(decode, "pad-added", G_CALLBACK(OnPadAdded), &m_branch);
    gst_bin_add(GST_BIN(m_branch.pipeline), decode);
    gst::BusNews news;
    // Failure (0) and time up (-1) are treated alike.
    if (gst::Preroll(m_branch.pipeline, kPrerollMilliseconds, &news) != 1) {
      const std::string why = BusError(m_branch.pipeline);
      error = "the clip cannot be decoded" + (why.empty() ? "" : ": " + why);
      return false;
    }
    // An app sink hands out queued samples only while playing; in the paused state it offers just
    // the preroll.
    if (gst_element_set_state(m_branch.pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      error = "the clip cannot be decoded";
      return false;
    }
    return true;
  }

  // The pointer is borrowed; the reference stays with the branch.
  GstAppSink* Sink() {
    std::lock_guard<std::mutex> lock(m_branch.mutex);
    return m_branch.sink ? GST_APP_SINK(m_branch.sink) : nullptr;
  }
  GstElement* Pipeline() const { return m_branch.pipeline; }

  // The next sample, or null at the end (error set when the pipeline failed).
  GstSample* Pull(std::string& error) {
    // Each turn waits up to 50 ms for a sample, then drains the bus. The deadline is set anew for
    // each call, 10000 * 1000 microseconds or 10 seconds ahead, so it limits the gap between
    // samples and not the length of the clip.
    GstAppSink* sink = Sink();
    // A decoder that neither gives nor fails for this long has stalled.
    const gint64 deadline = g_get_monotonic_time() + gint64(kPrerollMilliseconds) * 1000;
    for (;;) {
      if (!m_failure.empty()) break;
      if (sink) {
        if (GstSample* sample = gst_app_sink_try_pull_sample(sink, kPullStep)) return sample;
        // A normal end leaves error untouched, which is how callers tell it from a failure.
        if (gst_app_sink_is_eos(sink)) return nullptr;
      }
      const gst::BusNews news = gst::DrainBus(m_branch.pipeline);
      // The failure is stored, so later calls report it at once instead of waiting again.
      if (news.error) m_failure = "the clip cannot be decoded to its end";
      // Without an app sink the end can be learnt only from the bus, once the fake sinks have run
      // through.
      if (news.endOfStream && !sink) return nullptr;
      if (m_failure.empty() && g_get_monotonic_time() > deadline)
        m_failure = "the clip's decoder stopped";
      // There is no sink to wait in, so this pause keeps the loop from spinning.
      if (!sink) g_usleep(10000);
    }
    error = m_failure;
    return nullptr;
  }

 private:
  Branch m_branch;
  std::string m_failure;
};

class GstClipReader final : public ClipReader {
 public:
  explicit GstClipReader(std::unique_ptr<ClipPipeline> pipeline)
      : m_pipeline(std::move(pipeline)) {}
  ~GstClipReader() override {
    if (m_first) gst_sample_unref(m_first);
  }

  // Pulls the first frame ahead of time to learn the size and to prove that the clip decodes;
  // NextFrame then gives that frame out first.
  bool Start(std::string& error) {
    if (!m_pipeline->Sink()) {
      error = "the clip has no video stream";
      return false;
    }
    m_first = m_pipeline->Pull(error);
    GstVideoInfo info;
    if (!m_first || !gst_video_info_from_caps(&info, gst_sample_get_caps(m_first))) {
      if (error.empty()) error = "the clip has no frame";
      return false;
    }
    m_width = GST_VIDEO_INFO_WIDTH(&info);
    m_height = GST_VIDEO_INFO_HEIGHT(&info);
    gint64 duration = 0;
    // The length stays 0 when the pipeline does not know it. 2500000000 ns become 2500 ms.
    if (gst_element_query_duration(m_pipeline->Pipeline(), GST_FORMAT_TIME, &duration) &&
        duration > 0) {
      m_milliseconds = static_cast<uint64_t>(duration) / GST_MSECOND;
    }
    return m_width > 0 && m_height > 0;
  }

  int Width() const override { return m_width; }
  int Height() const override { return m_height; }
  uint64_t Milliseconds() const override { return m_milliseconds; }

  // False with an empty error is the end of the clip, false with a text is a failure. The error is
  // not cleared here, so the caller should pass it empty.
  bool NextFrame(Surface& frame, uint64_t& milliseconds, std::string& error) override {
    GstSample* sample = m_first ? m_first : m_pipeline->Pull(error);
    // Cleared so that the next call pulls a new sample and the destructor does not release this
    // one twice.
    m_first = nullptr;
    if (!sample) return false;
    const bool ok = Copy(sample, frame, milliseconds);
    gst_sample_unref(sample);
    if (!ok) error = "a frame of the clip cannot be read";
    return ok;
  }

 private:
  // Fills the surface from its last row upwards: with h = 4, buffer row 0 goes to Row(3). The
  // surface is replaced only when its size differs from the frame's.
  bool Copy(GstSample* sample, Surface& frame, uint64_t& milliseconds) {
    GstVideoInfo info;
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    if (!buffer || !gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return false;
    const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
    if (w <= 0 || h <= 0) return false;
    GstVideoFrame video;
    if (!gst_video_frame_map(&video, &info, buffer, GST_MAP_READ)) return false;
    if (frame.Width() != w || frame.Height() != h) frame = Surface(w, h);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
    const auto* pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
    for (int y = 0; y < h; ++y)
      std::memcpy(frame.Row(h - 1 - y), pixels + std::size_t(y) * stride, std::size_t(w) * 3);
    gst_video_frame_unmap(&video);
    const GstClockTime pts = GST_BUFFER_PTS(buffer);
    // Times are cut to whole milliseconds, so 33366666 ns gives 33. A frame without a time repeats
    // the one before it, or 0 at the start.
    milliseconds = GST_CLOCK_TIME_IS_VALID(pts) ? pts / GST_MSECOND : m_last;
    m_last = milliseconds;
    return true;
  }

  std::unique_ptr<ClipPipeline> m_pipeline;
  GstSample* m_first = nullptr;
  int m_width = 0;
  int m_height = 0;
  uint64_t m_milliseconds = 0;
  uint64_t m_last = 0;
};

}  // namespace

// The rate of 0 is unused, since only a sound branch reads it.
std::unique_ptr<ClipReader> OpenClipReader(const std::string& path, std::string& error) {
  auto pipeline = std::make_unique<ClipPipeline>(true, 0);
  if (!pipeline->Open(path, error)) return nullptr;
  auto reader = std::make_unique<GstClipReader>(std::move(pipeline));
  if (!reader->Start(error)) return nullptr;
  return reader;
}

// A clip without sound succeeds with no samples, as Pull then ends on the end of stream from the
// bus. The error must be empty on entry, because its text alone decides the result after the loop.
bool DecodeClipSound(const std::string& path, int rate, std::vector<int16_t>& samples,
                     std::string& error) {
  samples.clear();
  ClipPipeline pipeline(false, rate);
  if (!pipeline.Open(path, error)) return false;
  while (GstSample* sample = pipeline.Pull(error)) {
    GstBuffer* buffer = gst_sample_get_buffer(sample);
    GstMapInfo map;
    if (buffer && gst_buffer_map(buffer, &map, GST_MAP_READ)) {
      // 4096 bytes are 2048 values, or 1024 stereo frames.
      const std::size_t count = map.size / sizeof(int16_t);
      const std::size_t at = samples.size();
      samples.resize(at + count);
      std::memcpy(samples.data() + at, map.data, count * sizeof(int16_t));
      gst_buffer_unmap(buffer, &map);
    }
    gst_sample_unref(sample);
  }
  if (!error.empty()) {
    samples.clear();
    return false;
  }
  // Keeps whole left and right pairs: 7 values become 6.
  samples.resize(samples.size() / 2 * 2);
  return true;
}

}  // namespace platform
