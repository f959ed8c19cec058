// Audio CD drives: libcdio lists the drives, reads the table of contents and moves the tray;
// GStreamer's cdda source plays from a track to the end of the disc.

#include <cdio/cdio.h>
#include <cdio/mmc.h>
#include <gst/gst.h>

#include <string>
#include <vector>

#include "platform/cd_drive.h"
#include "platform/linux/gst_support.h"

namespace platform {

namespace {

constexpr int kFirstCdLetterIndex = 3;  // D:
constexpr uint64_t kSpinUpMilliseconds = 15000;

// One drive with at most one pipeline. PlayFrom builds a new one, Stop pauses it and Resume
// continues it, while SeekTo and SetDoor drop it. Resume relies on m_pipeline being null after a
// drop: that is how it knows to build again from m_track.
class CddaDrive final : public CdDrive {
 public:
  explicit CddaDrive(std::string device) : m_device(std::move(device)) {}
  ~CddaDrive() override { gst::DropPipeline(m_pipeline); }

  // The device is opened for this query and closed before the answer is judged, so no return
  // leaves the handle open. *count is written only on success.
  int TrackCount(int* count) override {
    CdIo_t* cdio = cdio_open(m_device.c_str(), DRIVER_DEVICE);
    if (!cdio) return kAudioNoDevice;
    track_t tracks = cdio_get_num_tracks(cdio);
    cdio_destroy(cdio);
    if (tracks == CDIO_INVALID_TRACK || tracks == 0) return kAudioNoDisc;
    *count = tracks;
    return kAudioOk;
  }

  int Mode(AudioMode* mode) override {
    CdIo_t* cdio = cdio_open(m_device.c_str(), DRIVER_DEVICE);
    if (!cdio) return kAudioNoDevice;
    const int tray = mmc_get_tray_status(cdio);
    const track_t tracks = cdio_get_num_tracks(cdio);
    cdio_destroy(cdio);
    // The end of the disc and playback errors are noticed here, when the bus is drained. m_ended
    // keeps the news for later calls until Build clears it.
    gst::BusNews news = gst::DrainBus(m_pipeline);
    m_ended = m_ended || news.endOfStream || news.error;
    // The order matters: an open tray or a disc without tracks outranks m_playing, which stays set
    // when the disc is taken out.
    if (tray == 1)
      *mode = AudioMode::kOpen;
    else if (tracks == CDIO_INVALID_TRACK || tracks == 0)
      *mode = AudioMode::kNotReady;
    else if (m_playing && !m_ended)
      *mode = AudioMode::kPlaying;
    else
      *mode = AudioMode::kStopped;
    return kAudioOk;
  }

  // Fills in the track alone, in the low byte; the higher bytes are 0. Source track 4 is reported
  // as 5, and without a pipeline or an answer from it the track last asked for is given.
  int Position(uint32_t* tmsf) override {
    if (!m_pipeline) {
      *tmsf = m_track;
      return kAudioOk;
    }
    // The source counts tracks from 0 in its own track format.
    GstFormat trackFormat = gst_format_get_by_nick("track");
    gint64 track = 0;
    if (trackFormat != GST_FORMAT_UNDEFINED &&
        gst_element_query_position(m_pipeline, trackFormat, &track))
      *tmsf = uint32_t(track + 1) & 0xFF;
    else
      *tmsf = m_track;
    return kAudioOk;
  }

  // Only the low byte, the track, is used: 0x0103 starts track 3 from its beginning.
  int PlayFrom(uint32_t tmsf) override {
    int result = Build(tmsf & 0xFF);
    if (result != kAudioOk) return result;
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return kAudioCommandFailed;
    m_playing = true;
    return kAudioOk;
  }

  int Resume() override {
    if (!m_pipeline) return PlayFrom(m_track);
    if (gst_element_set_state(m_pipeline, GST_STATE_PLAYING) == GST_STATE_CHANGE_FAILURE)
      return kAudioCommandFailed;
    m_playing = true;
    return kAudioOk;
  }

  int SeekTo(uint32_t tmsf) override {
    m_track = int(tmsf & 0xFF);
    m_playing = false;
    gst::DropPipeline(m_pipeline);  // the next play starts from this track
    return kAudioOk;
  }

  int Stop() override {
    // Pausing instead of dropping keeps the position, so that Resume goes on from there.
    if (m_pipeline) gst_element_set_state(m_pipeline, GST_STATE_PAUSED);
    m_playing = false;
    return kAudioOk;
  }

  int SetDoor(bool open) override {
    // The pipeline reads from the same device, so it goes before the tray is moved.
    gst::DropPipeline(m_pipeline);
    m_playing = false;
    driver_return_code_t rc;
    if (open) {
      rc = cdio_eject_media_drive(m_device.c_str());
    } else {
      // cdio_close_tray takes the driver by pointer and may write back the one it used, hence the
      // local variable.
      driver_id_t driver = DRIVER_DEVICE;
      rc = cdio_close_tray(m_device.c_str(), &driver);
    }
    return rc == DRIVER_OP_SUCCESS ? kAudioOk : kAudioCommandFailed;
  }

 private:
  // Leaves a pipeline for the track prerolled but not yet playing; PlayFrom starts it. On failure
  // there is no pipeline, but m_track already holds the new track.
  int Build(int track) {
    gst::DropPipeline(m_pipeline);
    m_ended = false;
    m_track = track;
    if (!gst::EnsureInitialised()) return kAudioNoDevice;
    GstElement* source = gst_element_factory_make("cdparanoiasrc", nullptr);
    GstElement* convert = gst_element_factory_make("audioconvert", nullptr);
    GstElement* sink = gst::MakeAudioSink();
    m_pipeline = gst_pipeline_new(nullptr);
    if (!source || !convert || !sink || !m_pipeline) {
      // The elements have no owner until gst_bin_add_many, so they are released one by one here.
      // After it the pipeline owns them, and dropping the pipeline is enough.
      for (GstElement* e : {source, convert, sink})
        if (e) gst_object_unref(e);
      if (m_pipeline) gst_object_unref(m_pipeline);
      m_pipeline = nullptr;
      return kAudioNoDevice;
    }
    g_object_set(source, "device", m_device.c_str(), "track", guint(track), nullptr);
    // In continuous mode the source runs on through the following tracks; its normal mode would
    // end the stream after one. Setting it by name spares the source's own enum type.
    gst_util_set_object_arg(G_OBJECT(source), "mode", "continuous");
    gst_bin_add_many(GST_BIN(m_pipeline), source, convert, sink, nullptr);
    gst::BusNews news;
    if (!gst_element_link_many(source, convert, sink, nullptr) ||
        gst::Preroll(m_pipeline, kSpinUpMilliseconds, &news) != 1) {
      gst::DropPipeline(m_pipeline);
      return kAudioBadTrack;
    }
    return kAudioOk;
  }

  std::string m_device;
  GstElement* m_pipeline = nullptr;
  int m_track = 1;
  bool m_playing = false;
  bool m_ended = false;
};

}  // namespace

std::vector<std::string> ListCdDevices() {
  std::vector<std::string> devices;
  char** list = cdio_get_devices(DRIVER_DEVICE);
  if (!list) return devices;
  for (char** d = list; *d; ++d) devices.emplace_back(*d);
  cdio_free_device_list(list);
  return devices;
}

// Index 0 means the first drive; from 3 on the index is a letter counted from A, so 3 (D) is also
// the first device and 4 (E) the second. 1, 2 and negative values are refused. *out stays null
// unless the result is kAudioOk.
int OpenCdDrive(int driveIndex, std::unique_ptr<CdDrive>* out) {
  out->reset();
  const std::vector<std::string> devices = ListCdDevices();
  std::size_t n;
  if (driveIndex == 0)
    n = 0;
  else if (driveIndex >= kFirstCdLetterIndex)
    n = std::size_t(driveIndex - kFirstCdLetterIndex);
  else
    return kAudioNoDevice;
  if (n >= devices.size()) return kAudioNoDevice;
  // A drive that does not open is no drive.
  CdIo_t* cdio = cdio_open(devices[n].c_str(), DRIVER_DEVICE);
  if (!cdio) return kAudioNoDevice;
  cdio_destroy(cdio);
  *out = std::make_unique<CddaDrive>(devices[n]);
  return kAudioOk;
}

}  // namespace platform
