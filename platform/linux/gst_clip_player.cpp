// Clips on GStreamer: playbin with an app sink taking BGR frames and the audio output of the
// settings. Building prerolls the clip, so a missing file, a clip without a decoder or without a
// video stream fails there, as rendering the file would.

#include <gst/app/gstappsink.h>
#include <gst/gst.h>
#include <gst/video/video.h>

#include <atomic>
#include <cstdio>
#include <cstring>
#include <deque>
#include <filesystem>
#include <mutex>

#include "platform/clip_player.h"
#include "platform/linux/gst_support.h"
#include "platform/linux/gst_trial_errors.h"

namespace platform {

namespace {

// Limit in milliseconds for one wait to preroll, so 10 seconds, both while building and in
// PauseUntilReady.
constexpr uint64_t kPrerollMilliseconds = 10000;

class GstClipPlayer final : public ClipPlayer {
 public:
  // Takes over the caller's reference to each element; the destructor releases both. The sink gets
  // a bare pointer to this object, so the object must stay at its address for as long as the
  // pipeline can deliver frames.
  GstClipPlayer(GstElement* playbin, GstElement* appsink) : m_playbin(playbin), m_sink(appsink) {
    GstAppSinkCallbacks callbacks{};
    // GStreamer calls this on a streaming thread, so it just signals; the frame stays queued in
    // the sink until TakeFrame pulls it.
    callbacks.new_sample = [](GstAppSink*, gpointer self) {
      static_cast<GstClipPlayer*>(self)->Notify();
      return GST_FLOW_OK;
    };
    callbacks.new_preroll = [](GstAppSink*, gpointer self) {
      static_cast<GstClipPlayer*>(self)->Notify();
      return GST_FLOW_OK;
    };
    gst_app_sink_set_callbacks(GST_APP_SINK(m_sink), &callbacks, this, nullptr);
  }
  // The pipeline goes to the null state before the references are dropped. That change ends the
  // streaming threads, so no callback can reach Notify once the members start to be destroyed.
  ~GstClipPlayer() override {
    if (m_preroll) gst_sample_unref(m_preroll);
    gst_element_set_state(m_playbin, GST_STATE_NULL);
    gst_object_unref(m_sink);
    gst_object_unref(m_playbin);
  }

  // Failure and time up both give 0. What Preroll took off the bus is gone from there, so it is
  // passed to Note, or an end or error seen during the wait would be lost as an event.
  int PauseUntilReady() override {
    gst::BusNews news;
    const int prerolled = gst::Preroll(m_playbin, kPrerollMilliseconds, &news);
    Note(news);
    return prerolled == 1 ? 1 : 0;
  }
  // A change still under way counts as started; an error that comes later arrives on the bus and
  // is found by Look.
  int Run() override {
    return gst_element_set_state(m_playbin, GST_STATE_PLAYING) != GST_STATE_CHANGE_FAILURE;
  }
  int Pause() override { return PauseUntilReady(); }

  // Shares its lock with Notify, so after this returns the previous function is neither running
  // nor called again.
  void SetFrameReady(std::function<void()> notify) override {
    std::lock_guard<std::mutex> lock(m_mutex);
    m_notify = std::move(notify);
  }

  // Does not wait: the pulls have a timeout of 0, and false means there is nothing to draw or the
  // frame could not be copied.
  bool TakeFrame(Surface* frame) override {
    GstSample* sample = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0);
    if (!sample) {
      // Before running, the first frame is the preroll sample, kept since the build.
      sample = m_preroll;
      // Ownership moves to the local sample, so the preroll frame is given out once and the
      // destructor does not release it again.
      m_preroll = nullptr;
      if (!sample) return false;
    } else {
      // A newer frame may be waiting: only the newest is drawn.
      while (GstSample* newer = gst_app_sink_try_pull_sample(GST_APP_SINK(m_sink), 0)) {
        // With A and B queued, A is pulled first, B replaces it and A is released; the next pull
        // gives null and B is drawn.
        gst_sample_unref(sample);
        sample = newer;
      }
    }
    bool taken = Copy(sample, frame);
    gst_sample_unref(sample);
    return taken;
  }

  // The bus is read when the caller asks, not by a thread of its own, so events show up as often
  // as this or GetEvent is called.
  bool EventSignalled() override {
    Look();
    return !m_events.empty();
  }
  bool GetEvent(ClipEvent* event) override {
    Look();
    if (m_events.empty()) return false;
    *event = m_events.front();
    m_events.pop_front();
    return true;
  }
  // Queued behind events already waiting; the pipeline itself keeps its state.
  void Abort() override { m_events.push_back(ClipEvent::kUserAbort); }
  int VideoWidth() const override { return m_width; }
  int VideoHeight() const override { return m_height; }

  // Needs a prerolled pipeline, as the pull does not wait. The sample is kept for TakeFrame even
  // when its size is unusable, and the destructor then releases it. Run it once per player, since
  // it overwrites m_preroll.
  bool ReadSize() {
    GstSample* sample = gst_app_sink_try_pull_preroll(GST_APP_SINK(m_sink), 0);
    if (!sample) return false;
    GstVideoInfo info;
    bool ok = gst_video_info_from_caps(&info, gst_sample_get_caps(sample));
    if (ok) {
      m_width = GST_VIDEO_INFO_WIDTH(&info);
      m_height = GST_VIDEO_INFO_HEIGHT(&info);
    }
    m_preroll = sample;
    return ok && m_width > 0 && m_height > 0;
  }

 private:
  // The function is called with the lock held, so it must not call SetFrameReady, which would lock
  // the same mutex again.
  void Notify() {
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_notify) m_notify();
  }
  void Look() { Note(gst::DrainBus(m_playbin)); }
  void Note(const gst::BusNews& news) {
    if (news.endOfStream) m_events.push_back(ClipEvent::kComplete);
    // An error ends the clip as the user would: the film goes on.
    if (news.error) m_events.push_back(ClipEvent::kUserAbort);
  }
  // Rows are copied one at a time because a row in the buffer may be padded: 101 pixels of BGR
  // take 303 bytes, while the stride is usually 304. With h = 480, row 0 of the buffer goes to
  // Row(479).
  static bool Copy(GstSample* sample, Surface* frame) {
    GstVideoInfo info;
    if (!gst_video_info_from_caps(&info, gst_sample_get_caps(sample))) return false;
    GstVideoFrame video;
    if (!gst_video_frame_map(&video, &info, gst_sample_get_buffer(sample), GST_MAP_READ))
      return false;
    const int w = GST_VIDEO_INFO_WIDTH(&info), h = GST_VIDEO_INFO_HEIGHT(&info);
    if (frame->Width() != w || frame->Height() != h) *frame = Surface(w, h);
    const int stride = GST_VIDEO_FRAME_PLANE_STRIDE(&video, 0);
    const auto* pixels = static_cast<const uint8_t*>(GST_VIDEO_FRAME_PLANE_DATA(&video, 0));
    // Top-down rows from the decoder into the bottom-up surface.
    for (int y = 0; y < h; ++y)
      std::memcpy(frame->Row(h - 1 - y), pixels + std::size_t(y) * stride, std::size_t(w) * 3);
    gst_video_frame_unmap(&video);
    return true;
  }

  GstElement* m_playbin;
  GstElement* m_sink;
  std::mutex m_mutex;
  std::function<void()> m_notify;
  // Not covered by m_mutex: the methods that queue and take events belong on one thread.
  std::deque<ClipEvent> m_events;
  GstSample* m_preroll = nullptr;
  int m_width = 0;
  int m_height = 0;
};

}  // namespace

// Returns 0 when built, 1 when the path is no regular file, 2 when GStreamer or an element is
// missing, 3 when prerolling fails, 4 without a usable video stream, and 5 when the time is up.
// The out pointer stays null unless the result is 0.
int BuildClipPlayer(const std::string& path, std::unique_ptr<ClipPlayer>* out) {
  out->reset();
  std::error_code error;
  const std::filesystem::path absolute = std::filesystem::absolute(path, error);
  if (error || !std::filesystem::is_regular_file(absolute, error)) return 1;
  if (!gst::EnsureInitialised()) return 2;
  GstElement* playbin = gst_element_factory_make("playbin", nullptr);
  GstElement* appsink = gst_element_factory_make("appsink", nullptr);
  GstElement* audio = gst::MakeAudioSink();
  if (!playbin || !appsink || !audio) {
    for (GstElement* e : {playbin, appsink, audio})
      if (e) gst_object_unref(e);
    return 2;
  }
  gchar* uri = gst_filename_to_uri(absolute.c_str(), nullptr);
  GstCaps* caps = gst_caps_from_string("video/x-raw,format=BGR");
  // With drop set, a full queue of 2 discards its oldest frame instead of blocking the decoder,
  // and sync releases frames at their time on the clock.
  g_object_set(appsink, "caps", caps, "max-buffers", 2u, "drop", TRUE, "sync", TRUE, nullptr);
  gst_caps_unref(caps);
  gst_object_ref(appsink);  // kept beside playbin's own reference
  g_object_set(playbin, "uri", uri, "video-sink", appsink, "audio-sink", audio, nullptr);
  g_free(uri);
  // From here the player owns both elements, so each early return below also stops the pipeline.
  auto player = std::make_unique<GstClipPlayer>(playbin, appsink);
  // Must exist before Preroll starts the pipeline, because it hooks decodebins as they are added.
  gst::TrialErrors trial(playbin);
  gst::BusNews news;
  const int prerolled = gst::Preroll(playbin, kPrerollMilliseconds, &news, &trial);
  if (prerolled != 1) return prerolled == 0 ? 3 : 5;
  // A clip with sound alone can preroll through the audio sink, so the video streams are counted
  // separately.
  gint videoStreams = 0;
  g_object_get(playbin, "n-video", &videoStreams, nullptr);
  if (videoStreams < 1 || !player->ReadSize()) return 4;
  *out = std::move(player);
  return 0;
}

}  // namespace platform
