// Video files on GStreamer. Frames and samples are pushed through two app
// sources:
//   appsrc (I420) [! videoscale] ! vp9enc | x264enc ! webmmux | mp4mux ! fdsink
//   appsrc ! audioconvert ! opusenc | avenc_aac (voaacenc) ! the same multiplexer
// Frames are turned into I420 here, once each: a repeated frame is the same
// pixels pushed again, converted by nothing.
// The sources never block (a failed pipeline would leave a blocked push
// hanging); the video source is kept a few frames full by waiting here instead,
// looking at the bus meanwhile.

#include <gst/app/gstappsrc.h>
#include <gst/gst.h>

#include <cstring>
#include <string>

#include <gst/video/video.h>

#include "platform/bgr_to_i420.h"
#include "platform/linux/gst_support.h"
#include "platform/video_encoder.h"

namespace platform {

namespace {

// Multiplied by the rounded-up frame rate to give the longest gap between keyframes, so 30 frames
// a second gives 150 frames.
constexpr int kKeyframeSeconds = 5;
constexpr int kOpusBitrate = 128000;
constexpr int kAacBitrate = 160000;
// PushLast compares bytes, not buffers: for 1920x1080 in I420 a frame is 3,110,400 bytes, so
// pushing waits while more than 12,441,600 bytes are queued.
constexpr int kQueuedFrames = 4;

struct Element {
  const char* name;
  const char* package;
};

// Only looks the factory up in the registry; no element is created, and the reference the lookup
// returns is given back at once.
bool HaveElement(const char* name) {
  GstElementFactory* factory = gst_element_factory_find(name);
  if (!factory) return false;
  gst_object_unref(factory);
  return true;
}

std::string Missing(const Element& element) {
  return std::string("GStreamer's ") + element.name + " is not installed (Debian package " +
         element.package + ")";
}

// Owns the pipeline it is given and drops it in the destructor. Start comes first, then any mix of
// AddFrame, RepeatFrame and AddAudio, then Finish once, after which nothing more may be pushed.
// Times come from the counts of frames and samples pushed so far, not from a clock, so encoding
// may run faster or slower than playback.
class GstVideoEncoder final : public VideoEncoder {
 public:
  GstVideoEncoder(GstElement* pipeline, const VideoEncoderSettings& settings)
      : m_pipeline(pipeline), m_settings(settings) {
    // The names are those CreateVideoEncoder writes into the pipeline description. Each lookup
    // returns a new reference, which the destructor gives back.
    m_video = gst_bin_get_by_name(GST_BIN(pipeline), "video");
    m_audio = settings.withAudio ? gst_bin_get_by_name(GST_BIN(pipeline), "audio") : nullptr;
    gst_video_info_set_format(&m_info, GST_VIDEO_FORMAT_I420,
                              static_cast<guint>(settings.frameWidth),
                              static_cast<guint>(settings.frameHeight));
    // Includes GStreamer's row padding: a width of 1918 has luma rows of 1920 bytes, so width *
    // height * 3 / 2 would be too small.
    m_frameBytes = GST_VIDEO_INFO_SIZE(&m_info);
  }
  ~GstVideoEncoder() override {
    if (m_last) gst_buffer_unref(m_last);
    if (m_video) gst_object_unref(m_video);
    if (m_audio) gst_object_unref(m_audio);
    gst::DropPipeline(m_pipeline);
  }

  bool Start(std::string& error) {
    // The change usually completes later, once data reaches the sink, so only an immediate refusal
    // shows here. Later failures arrive on the bus and are found by Broken.
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE) {
      return Failed(error);
    }
    return true;
  }

  bool AddFrame(const uint8_t* bottomUpBgr, int stride, std::string& error) override {
    // A new buffer for each new picture: copies of the previous one may still be queued and share
    // its memory, so it must not be overwritten.
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, m_frameBytes, nullptr);
    if (!buffer) {
      error = "out of memory for a frame";
      return false;
    }
    GstMapInfo map;
    if (!gst_buffer_map(buffer, &map, GST_MAP_WRITE)) {
      gst_buffer_unref(buffer);
      error = "out of memory for a frame";
      return false;
    }
    // Plane positions and strides come from m_info, the same layout that sized the buffer. Both
    // chroma planes have the same stride, so one value serves for the two.
    auto plane = [&](int index) { return map.data + GST_VIDEO_INFO_PLANE_OFFSET(&m_info, index); };
    BottomUpBgrToI420(bottomUpBgr, stride, m_settings.frameWidth, m_settings.frameHeight,
                      {plane(0), plane(1), plane(2), GST_VIDEO_INFO_PLANE_STRIDE(&m_info, 0),
                       GST_VIDEO_INFO_PLANE_STRIDE(&m_info, 1)});
    gst_buffer_unmap(buffer, &map);
    // Replaced only after the conversion, so a failed allocation or mapping leaves the previous
    // frame available to RepeatFrame.
    if (m_last) gst_buffer_unref(m_last);
    m_last = buffer;
    return PushLast(error);
  }

  bool RepeatFrame(std::string& error) override {
    if (!m_last) {
      error = "no frame to repeat";
      return false;
    }
    return PushLast(error);
  }

  bool AddAudio(const int16_t* samples, std::size_t frames, std::string& error) override {
    // Sound for a video without an audio track is accepted and dropped, so callers need not check
    // for it.
    if (!m_audio || frames == 0) return true;
    // Two interleaved 16-bit channels: 1024 frames take 4096 bytes.
    const std::size_t bytes = frames * 2 * sizeof(int16_t);
    GstBuffer* buffer = gst_buffer_new_allocate(nullptr, bytes, nullptr);
    if (!buffer) {
      error = "out of memory for the sound";
      return false;
    }
    gst_buffer_fill(buffer, 0, samples, bytes);
    const int rate = m_settings.audioRate;
    // Both ends are computed from the running total, so rounding never adds up. At 44100 Hz, two
    // blocks of 1024 frames start at 0 and 23219954 ns; the second ends at 46439909 and so lasts
    // 23219955 ns.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(m_samples, GST_SECOND, rate);
    m_samples += frames;
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(m_samples, GST_SECOND, rate) - GST_BUFFER_PTS(buffer);
    // The push takes ownership of the buffer even when it fails, so it is not released here.
    if (gst_app_src_push_buffer(GST_APP_SRC(m_audio), buffer) != GST_FLOW_OK) return Failed(error);
    return !Broken(error);
  }

  bool Finish(std::string& error) override {
    // Every source has to be ended: the multiplexer finishes the file only when all its inputs
    // have, and only then does the end-of-stream message reach the bus.
    gst_app_src_end_of_stream(GST_APP_SRC(m_video));
    if (m_audio) gst_app_src_end_of_stream(GST_APP_SRC(m_audio));
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Waits without a time limit; either the end of the stream or an error ends it.
    GstMessage* message = gst_bus_timed_pop_filtered(
        bus, GST_CLOCK_TIME_NONE, static_cast<GstMessageType>(GST_MESSAGE_EOS | GST_MESSAGE_ERROR));
    gst_object_unref(bus);
    bool ok = message && GST_MESSAGE_TYPE(message) == GST_MESSAGE_EOS;
    if (!ok) error = "the encoder failed: " + Text(message);
    if (message) gst_message_unref(message);
    // Stops the streaming threads now, not at destruction, so nothing is written to the output
    // after Finish returns.
    gst_element_set_state(m_pipeline, GST_STATE_NULL);
    return ok;
  }

 private:
  bool PushLast(std::string& error) {
    // The copy has its own timestamps, so stamping it does not alter a buffer still queued from an
    // earlier push. m_last must be set; both callers see to that.
    GstBuffer* buffer = gst_buffer_copy(m_last);  // shares the pixels
    const uint64_t num = static_cast<uint64_t>(m_settings.fpsNumerator);
    const uint64_t den = static_cast<uint64_t>(m_settings.fpsDenominator);
    // Multiplying by the denominator first keeps fractional rates exact. At 30000/1001, frame 1
    // starts at 33366666 ns and frame 2 at 66733333, so frame 1 lasts 33366667 ns and no gap opens
    // between them.
    GST_BUFFER_PTS(buffer) = gst_util_uint64_scale(m_frames, GST_SECOND * den, num);
    ++m_frames;
    GST_BUFFER_DURATION(buffer) =
        gst_util_uint64_scale(m_frames, GST_SECOND * den, num) - GST_BUFFER_PTS(buffer);
    if (gst_app_src_push_buffer(GST_APP_SRC(m_video), buffer) != GST_FLOW_OK) return Failed(error);
    // Keep only a few frames waiting for the encoder.
    while (gst_app_src_get_current_level_bytes(GST_APP_SRC(m_video)) >
           kQueuedFrames * m_frameBytes) {
      // A failed pipeline stops emptying the queue, so without this check the loop would never
      // end.
      if (Broken(error)) return false;
      g_usleep(200);
    }
    return !Broken(error);
  }

  // Accepts null and messages of other kinds, for which it gives a general reason.
  static std::string Text(GstMessage* message) {
    if (!message || GST_MESSAGE_TYPE(message) != GST_MESSAGE_ERROR) return "it stopped";
    GError* gerror = nullptr;
    gst_message_parse_error(message, &gerror, nullptr);
    std::string text = gerror ? gerror->message : "it stopped";
    if (gerror) g_error_free(gerror);
    return text;
  }

  // True (with the reason) once an element of the pipeline has failed.
  bool Broken(std::string& error) {
    GstBus* bus = gst_element_get_bus(m_pipeline);
    // Does not wait. Messages of other kinds ahead of the error are discarded, and the error
    // itself is taken off the bus, so it is reported once.
    GstMessage* message = gst_bus_pop_filtered(bus, GST_MESSAGE_ERROR);
    gst_object_unref(bus);
    if (!message) return false;
    error = "the encoder failed: " + Text(message);
    gst_message_unref(message);
    return true;
  }

  // Returns false in every case, so callers can return its result directly; the reason from the
  // bus is preferred to the general one.
  bool Failed(std::string& error) {
    if (!Broken(error)) error = "the encoder failed";
    return false;
  }

  GstElement* m_pipeline;
  VideoEncoderSettings m_settings;
  GstElement* m_video = nullptr;
  GstElement* m_audio = nullptr;
  GstBuffer* m_last = nullptr;
  GstVideoInfo m_info;
  std::size_t m_frameBytes = 0;
  // Counts pushes, repeated frames included, since each one takes a frame's time in the video.
  uint64_t m_frames = 0;
  uint64_t m_samples = 0;
};

}  // namespace

// Checks the needed elements first, so that the error can name the package to install, then writes
// the pipeline as text, parses it and starts it. Returns null with the reason in error on failure.
// Only the descriptor number of out goes to the pipeline, so out must stay open until the encoder
// is finished.
std::unique_ptr<VideoEncoder> CreateVideoEncoder(std::FILE* out,
                                                 const VideoEncoderSettings& settings,
                                                 std::string& error) {
  if (!gst::EnsureInitialised()) {
    error = "GStreamer cannot be started";
    return nullptr;
  }
  const bool webm = settings.container == VideoContainer::kWebm;
  const int quality = settings.quality < 1 ? 1 : settings.quality > 100 ? 100 : settings.quality;
  // Rounded up, so 30000/1001 counts as 30. The denominator must not be zero.
  const int fps = (settings.fpsNumerator + settings.fpsDenominator - 1) / settings.fpsDenominator;
  const int keyframes = fps * kKeyframeSeconds;
  const int threads = settings.threads > 0 ? settings.threads : 0;

  Element video = webm ? Element{"vp9enc", "gstreamer1.0-plugins-good"}
                       : Element{"x264enc", "gstreamer1.0-plugins-ugly"};
  Element mux = webm ? Element{"webmmux", "gstreamer1.0-plugins-good"}
                     : Element{"mp4mux", "gstreamer1.0-plugins-good"};
  Element audio = webm ? Element{"opusenc", "gstreamer1.0-plugins-base"}
                       : Element{"avenc_aac", "gstreamer1.0-libav"};
  // The second AAC encoder is used only when the first is absent. With neither installed, the
  // error below names the first.
  if (!webm && !HaveElement(audio.name) && HaveElement("voaacenc")) {
    audio = Element{"voaacenc", "gstreamer1.0-plugins-bad"};
  }
  for (const Element& needed : {Element{"appsrc", "gstreamer1.0-plugins-base"},
                                Element{"videoscale", "gstreamer1.0-plugins-base"},
                                Element{"audioconvert", "gstreamer1.0-plugins-base"},
                                Element{"fdsink", "libgstreamer1.0-0"}, video, mux}) {
    if (!HaveElement(needed.name)) {
      error = Missing(needed);
      return nullptr;
    }
  }
  if (settings.withAudio && !HaveElement(audio.name)) {
    error = Missing(audio);
    return nullptr;
  }

  std::string encoder;
  if (webm) {
    // Constrained quality, the bit rate only a ceiling (half a bit a pixel);
    // realtime speed with no look-ahead, so frames leave as they come.
    const int cq = 8 + (100 - quality) * 50 / 100;
    // For 1920x1080 at 30 frames a second this is 31,104,000 bits a second. Widened before
    // multiplying, because 7680x4320 at 120 would overflow an int.
    const long long ceiling =
        static_cast<long long>(settings.outputWidth) * settings.outputHeight * fps / 2;
    // A lower level means a better picture: quality 100 gives 8, 50 gives 33 and 1 gives 57.
    encoder =
        "vp9enc deadline=1 cpu-used=8 lag-in-frames=0 end-usage=cq "
        "target-bitrate=" +
        std::to_string(ceiling) + " cq-level=" + std::to_string(cq) +
        " keyframe-max-dist=" + std::to_string(keyframes) +
        (threads ? " threads=" + std::to_string(threads) : "");
  } else {
    // Lower is better here too: quality 100 gives 10, 50 gives 27 and 1 gives 44.
    const int crf = 10 + (100 - quality) * 35 / 100;
    encoder = "x264enc speed-preset=veryfast pass=qual quantizer=" + std::to_string(crf) +
              " key-int-max=" + std::to_string(keyframes) +
              (threads ? " threads=" + std::to_string(threads) : "") +
              " ! video/x-h264,profile=high";
  }
  const std::string threadCount = std::to_string(threads ? threads : 0);
  // Converted here with the BT.601 weights, and tagged so.
  std::string description =
      "appsrc name=video format=time block=false max-bytes=0 "
      "caps=video/x-raw,format=I420,colorimetry=bt601,width=" +
      std::to_string(settings.frameWidth) + ",height=" + std::to_string(settings.frameHeight) +
      ",framerate=" + std::to_string(settings.fpsNumerator) + "/" +
      std::to_string(settings.fpsDenominator) + ",pixel-aspect-ratio=1/1 ! ";
  if (settings.outputWidth != settings.frameWidth ||
      settings.outputHeight != settings.frameHeight) {
    description += "videoscale n-threads=" + threadCount +
                   " ! video/x-raw,width=" + std::to_string(settings.outputWidth) +
                   ",height=" + std::to_string(settings.outputHeight) + " ! ";
  }
  // The multiplexer is named so that the audio branch, a separate chain in the same description,
  // can link to it with "mux." at its end.
  description +=
      encoder + " ! " + mux.name + " name=mux ! fdsink fd=" + std::to_string(fileno(out));
  if (settings.withAudio) {
    const std::string audioEncoder =
        webm ? "opusenc bitrate=" + std::to_string(kOpusBitrate)
             : std::string(audio.name) + " bitrate=" + std::to_string(kAacBitrate);
    description +=
        " appsrc name=audio format=time block=false max-bytes=0 "
        "caps=audio/x-raw,format=S16LE,layout=interleaved,channels=2,rate=" +
        std::to_string(settings.audioRate) + " ! audioconvert ! " + audioEncoder + " ! mux.";
  }
  GError* gerror = nullptr;
  GstElement* pipeline = gst_parse_launch(description.c_str(), &gerror);
  // The parser can return a pipeline and an error together; any error counts as failure, and a
  // partly built pipeline is released.
  if (gerror) {
    error = std::string("cannot build the encoder: ") + gerror->message;
    g_error_free(gerror);
    if (pipeline) gst_object_unref(pipeline);
    return nullptr;
  }
  // From here the object owns the pipeline, so a failed Start cleans up through its destructor.
  auto encoderObject = std::make_unique<GstVideoEncoder>(pipeline, settings);
  if (!encoderObject->Start(error)) return nullptr;
  return encoderObject;
}

}  // namespace platform
