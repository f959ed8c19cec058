/*
 * Turns a film into a video by playing it on a clock that moves only when told to, so the timing
 * does not depend on how fast the export runs. Plan goes first: it picks the items that can be
 * shown, decodes their sounds and works out the length. Render plays those items through the stage
 * code. Each present reaches ClockPresenter, which gives it a time, and then FrameSampler, which
 * encodes the output frames due before that time together with their stretch of the sound track. A
 * failure during play is kept in the sampler and ends the loop.
 */
#include "tools/film_export.h"

#include <algorithm>
#include <cctype>
#include <map>

#include "image/picture_source.h"
#include "media/fit_rect.h"
#include "media/stretch_surface.h"
#include "platform/blit.h"
#include "platform/clip_reader.h"
#include "platform/clock.h"
#include "platform/device_context.h"
#include "platform/frame_presenter.h"
#include "platform/sound_decoder.h"
#include "platform/surface.h"
#include "stage/play_captions.h"
#include "stage/play_transition.h"
#include "stage/stage_canvas.h"
#include "tools/export_sound_track.h"
#include "tools/export_source.h"
#include "transitions/transition_table.h"

namespace {

// The stage is composed at this size whatever the output size is; the encoder is given both.
constexpr int kStageWidth = 800;
constexpr int kStageHeight = 600;
constexpr int kAudioRate = 48000;
// In seconds: the hold in manual advance for an item whose duration is zero or less.
constexpr std::int32_t kManualDuration = 5;

std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

// The frames of one showing of an item: its transition (one frame where the
// picture is put up at once, none for a clip without a preview), then for a
// picture with captions the caption step; as in the player, a picture without
// captions has none.
int FramesOfItem(const FilmItem& item, bool atOnce, bool noPicture) {
  // A transition of 10 steps gives 11 frames, the start included. An id outside the table or a
  // step count below 1 counts as put up at once, with one frame.
  const bool runs = item.m_iTransitionId >= 0 && item.m_iTransitionId < kTransitionCount &&
                    item.m_iTransitionSteps >= 1 && !atOnce;
  const int transition = noPicture ? 0 : runs ? item.m_iTransitionSteps + 1 : 1;
  if (item.m_iKind == KIND_VIDEO || item.m_pCaptions.empty()) return transition;
  return transition + kCaptionSteps + 1;
}

// Turns the stage's frames, each shown from its clock time on, into frames at
// the output rate, and feeds the sound track along with them.
class FrameSampler {
 public:
  FrameSampler(platform::VideoEncoder& encoder, const ExportSoundTrack& track, int num, int den,
               bool withAudio)
      : m_encoder(encoder), m_track(track), m_num(num), m_den(den), m_withAudio(withAudio) {}

  // The stage shows `surface` from `at` milliseconds on.
  bool Show(const platform::Surface& surface, std::uint64_t at) {
    // The output frames before this time still belong to the picture shown until now, so they go
    // out before m_last is replaced. When two pictures fall between two output frames, only the
    // later one is encoded.
    if (!EmitUntil(at)) return false;
    // A copy is needed because the stage goes on drawing into the same surface, while these pixels
    // are encoded only at a later call.
    m_last.assign(surface.Bits(), surface.Bits() + surface.SizeBytes());
    m_stride = surface.Stride();
    m_changed = true;
    return true;
  }
  bool EmitUntil(std::uint64_t at) {
    // Nothing goes out while the stride is 0, that is before the first picture; that picture then
    // fills the output from frame 0. An encoder failure, or a Fail from the callback, ends the
    // loop.
    while (m_ok && m_stride != 0 && FrameStartsBefore(m_frame, at)) {
      // Only the first output frame after a Show carries pixels; those after it are repeats.
      m_ok = m_changed ? m_encoder.AddFrame(m_last.data(), m_stride, m_error)
                       : m_encoder.RepeatFrame(m_error);
      m_changed = false;
      ++m_frame;
      if (m_ok && m_withAudio) {
        // The end is worked out from the total frame count, so rounding does not add up. At
        // 30000/1001 the first frame ends at sample 1601 and the second at 3203: they get 1601 and
        // 1602 samples.
        const std::uint64_t to = m_frame * static_cast<std::uint64_t>(m_den) * kAudioRate / m_num;
        m_track.Fill(m_sample, to, m_samples);
        m_ok = m_encoder.AddAudio(m_samples.data(), m_samples.size() / 2, m_error);
        m_sample = to;
      }
      if (m_ok && m_onFrame) m_onFrame(m_frame);
    }
    return m_ok;
  }
  bool FrameStartsBefore(std::uint64_t frame, std::uint64_t at) const {
    // Multiplied out on both sides, so no division rounds. At 25/1 and 40 milliseconds, frame 0
    // gives 0 < 1000 and is emitted; frame 1 gives 1000 < 1000, is held back and gets the picture
    // that comes on at 40.
    return frame * 1000 * static_cast<std::uint64_t>(m_den) <
           at * static_cast<std::uint64_t>(m_num);
  }
  void OnFrame(std::function<void(std::uint64_t)> callback) { m_onFrame = std::move(callback); }
  bool Ok() const { return m_ok; }
  void Fail(const std::string& error) {
    // The first error is kept, since later ones may only follow from it.
    if (m_ok) m_error = error;
    m_ok = false;
  }
  const std::string& Error() const { return m_error; }

 private:
  platform::VideoEncoder& m_encoder;
  const ExportSoundTrack& m_track;
  std::uint64_t m_num, m_den;
  bool m_withAudio;
  std::vector<uint8_t> m_last;
  int m_stride = 0;
  bool m_changed = false;
  std::uint64_t m_frame = 0;
  // The first sample frame not yet encoded. What lies before it has gone out, so a later change to
  // the track there is not heard.
  std::uint64_t m_sample = 0;
  std::vector<int16_t> m_samples;
  bool m_ok = true;
  std::string m_error;
  std::function<void(std::uint64_t)> m_onFrame;
};

// Stands where the window's presenter stands: each frame is held one frame
// period after the previous one, on the film clock, and handed to the sampler
// at its time.
class ClockPresenter final : public platform::FramePresenter {
 public:
  ClockPresenter(platform::ManualClock& clock, const platform::Surface& window,
                 FrameSampler& sampler)
      : m_clock(clock), m_window(window), m_sampler(sampler) {}

  // Leaves the clock and m_lastFrame alone, so a picture shown this way adds no frame period.
  void PresentNow() override { Take(m_clock.NowMilliseconds()); }
  void PresentFrame() override {
    std::uint64_t at = m_clock.NowMilliseconds();
    // A frame that comes too early waits: if the last was at 1000, one presented at 1001 moves the
    // clock on to 1000 plus the period. If the clock is already past that, the frame is shown at
    // the current time.
    if (m_any) at = std::max(at, m_lastFrame + platform::kFramePeriodMilliseconds);
    m_clock.Advance(at - m_clock.NowMilliseconds());
    m_lastFrame = at;
    m_any = true;
    Take(at);
  }
  // When the last frame has had its frame period.
  std::uint64_t EarliestNext() const {
    return m_any ? m_lastFrame + platform::kFramePeriodMilliseconds : m_clock.NowMilliseconds();
  }
  void StopTaking() { m_stopped = true; }

 private:
  void Take(std::uint64_t at) {
    if (!m_stopped && m_sampler.Ok()) m_sampler.Show(m_window, at);
  }

  platform::ManualClock& m_clock;
  const platform::Surface& m_window;
  FrameSampler& m_sampler;
  std::uint64_t m_lastFrame = 0;
  bool m_any = false;
  bool m_stopped = false;
};

// What Plan settled for one item that is kept; Render and the length sums both work from it. The
// offsets are places in the source's media file, negative where there is nothing.
struct PlannedItem {
  FilmItem item;
  std::int64_t pictureOffset = -1;  // a video's preview
  int sound = 0;                    // 0 keep, 1 stop, 2 start `samples`
  std::shared_ptr<const std::vector<int16_t>> samples;
  // A video item's clip, its running time, its own sound and its poster.
  std::string clip;
  std::uint64_t clipMilliseconds = 0;
  std::shared_ptr<const std::vector<int16_t>> clipSound;
  std::int64_t posterOffset = -1;
  // After a clip without a poster the next picture is put up at once.
  bool atOnce = false;
};

// Stage frames of a clip: each frame stretched into the video rectangle over
// the black stage and shown at its time, then the poster there once the clip
// has ended.
bool ShowClip(const PlannedItem& planned, const std::string& mediaFile, platform::DeviceContext& dc,
              platform::ManualClock& clock, std::unique_ptr<PictureSource>& shown,
              std::string& error) {
  std::unique_ptr<platform::ClipReader> reader = platform::OpenClipReader(planned.clip, error);
  if (!reader) return false;
  const FilmItem& item = planned.item;
  const platform::Rect stage{0, 0, kStageWidth, kStageHeight};
  const platform::Rect video = FitRect({0, 0, item.m_iWidth, item.m_iHeight}, stage);
  using platform::RasterOp;
  // Only the four bars around the video rectangle are blackened; inside it the stage keeps its
  // picture until the first clip frame covers it.
  platform::PatBlt(dc, 0, 0, kStageWidth, video.top, RasterOp::kBlackness);
  platform::PatBlt(dc, 0, video.bottom, kStageWidth, kStageHeight - video.bottom,
                   RasterOp::kBlackness);
  platform::PatBlt(dc, 0, video.top, video.left, video.Height(), RasterOp::kBlackness);
  platform::PatBlt(dc, video.right, video.top, kStageWidth - video.right, video.Height(),
                   RasterOp::kBlackness);
  const std::uint64_t start = clock.NowMilliseconds();
  platform::Surface frame(1, 1);
  std::uint64_t at = 0;
  while (reader->NextFrame(frame, at, error)) {
    // Clip times count from the clip's start: with start at 2000, a frame at 40 is due at 2040. If
    // the clock is already later, the frame is shown late and the clock is not turned back.
    const std::uint64_t when = start + at;
    if (when > clock.NowMilliseconds()) clock.Advance(when - clock.NowMilliseconds());
    StretchSurface(dc, video, &frame, {0, 0, frame.Width(), frame.Height()});
    dc.PresentNow();
  }
  // NextFrame returns false at the end and on failure alike, and only the text tells them apart,
  // so the caller must pass error in empty.
  if (!error.empty()) return false;
  // The running time can exceed the time of the last frame, as when the sound is longer, and the
  // poster waits for it.
  const std::uint64_t end = start + planned.clipMilliseconds;
  if (end > clock.NowMilliseconds()) clock.Advance(end - clock.NowMilliseconds());
  // From here shown is what the next transition leaves from: the poster, or nothing. A poster that
  // cannot be decoded is not an error.
  shown.reset();
  if (planned.posterOffset >= 0) {
    auto poster = std::make_unique<PictureSource>(mediaFile);
    if (poster->Decode(std::to_string(planned.posterOffset).c_str())) {
      poster->SetDisplaySize(video.Width(), video.Height());
      if (std::unique_ptr<platform::Surface> bitmap = poster->MakeBitmap()) {
        StretchSurface(dc, video, bitmap.get(), {0, 0, bitmap->Width(), bitmap->Height()});
        dc.PresentNow();
      }
      shown = std::move(poster);
    }
  }
  return true;
}

}  // namespace

// The source is held by reference and must outlive the export; the options are a copy.
struct FilmExport::Impl {
  ExportSource& source;
  ExportOptions options;
  std::vector<PlannedItem> items;
  bool anySound = false;
  std::int32_t advanceMode = ADVANCE_TIMED;

  // The result is not negative, which the callers rely on when they cast it to unsigned.
  std::int32_t HoldSeconds(const FilmItem& item) const {
    if (advanceMode == ADVANCE_MANUAL && item.m_iDuration <= 0) return kManualDuration;
    return std::max<std::int32_t>(item.m_iDuration, 0);
  }
  // From the end of the transition. A clip plays to its end; the advance
  // timer, which ticks every duration, moves on at its first tick after that.
  std::uint64_t HoldMilliseconds(const PlannedItem& planned) const {
    const std::uint64_t hold = static_cast<std::uint64_t>(HoldSeconds(planned.item)) * 1000;
    if (planned.item.m_iKind != KIND_VIDEO) return hold;
    if (advanceMode == ADVANCE_MANUAL || hold == 0) return std::max(hold, planned.clipMilliseconds);
    // Rounds up to whole durations, and at least one: a clip of 7200 milliseconds with a duration
    // of 5 seconds holds for 10000, a clip of exactly 10000 as well. The zero hold is handled
    // above, as it would divide by zero.
    return std::max<std::uint64_t>(1, (planned.clipMilliseconds + hold - 1) / hold) * hold;
  }
  std::uint64_t ItemMilliseconds(const PlannedItem& planned) const {
    const int frames =
        FramesOfItem(planned.item, planned.atOnce,
                     planned.item.m_iKind == KIND_VIDEO && planned.pictureOffset < 0);
    // A run of frames has one period fewer than frames, as the last frame's time belongs to the
    // hold. The max covers an item with no frames.
    return static_cast<std::uint64_t>(std::max(frames - 1, 0)) *
               platform::kFramePeriodMilliseconds +
           HoldMilliseconds(planned);
  }
};

FilmExport::FilmExport(ExportSource& source, const ExportOptions& options)
    : m_impl(std::make_unique<Impl>(Impl{source, options, {}, false, ADVANCE_TIMED})) {}

FilmExport::~FilmExport() = default;

bool FilmExport::Plan(ExportPlan& plan, std::string& error) {
  Impl& impl = *m_impl;
  const FilmDocument& document = impl.source.Document();
  impl.advanceMode = document.GetAdvanceMode();
  impl.items.clear();
  std::map<std::string, std::shared_ptr<const std::vector<int16_t>>> decoded;
  std::uint64_t milliseconds = 0;
  for (int index = 1; index <= document.GetItemCount(); ++index) {
    PlannedItem planned;
    planned.item = document.GetItem(index);
    const FilmItem& item = planned.item;
    const std::string name = "item " + std::to_string(index);
    if (item.m_iKind == KIND_VIDEO) {
      std::string why;
      planned.clip = impl.source.ClipFile(index, why);
      std::unique_ptr<platform::ClipReader> reader;
      if (!planned.clip.empty()) reader = platform::OpenClipReader(planned.clip, why);
      std::vector<int16_t> sound;
      if (reader && platform::DecodeClipSound(planned.clip, kAudioRate, sound, why)) {
        planned.clipMilliseconds = reader->Milliseconds();
        if (!sound.empty()) {
          // The longer of pictures and sound counts: 480000 values are 240000 sample frames, or
          // 5000 milliseconds at 48000.
          planned.clipMilliseconds = std::max<std::uint64_t>(planned.clipMilliseconds,
                                                             sound.size() / 2 * 1000 / kAudioRate);
          planned.clipSound = std::make_shared<const std::vector<int16_t>>(std::move(sound));
          impl.anySound = true;
        }
        planned.posterOffset = impl.source.Offsets(index).poster;
      } else {
        plan.notes.push_back(name + ": its clip is left out: " + why);
        continue;
      }
    }
    if (item.m_iKind == KIND_PRESENTATION) {
      plan.notes.push_back(name + ": a presentation; presentations are left out");
      continue;
    }
    if (item.m_iKind != KIND_PICTURE && item.m_iKind != KIND_VIDEO) {
      plan.notes.push_back(name + ": of unknown kind " + std::to_string(item.m_iKind) +
                           "; left out");
      continue;
    }
    planned.pictureOffset = item.m_iKind == KIND_VIDEO ? impl.source.Offsets(index).preview
                                                       : impl.source.Offsets(index).media;
    if (item.m_iSoundMode == SOUND_STOP) {
      planned.sound = 1;
    } else if (item.m_iSoundMode == SOUND_CD_TRACK && !item.m_strSoundPath.empty()) {
      plan.notes.push_back(name + ": a CD audio track; CD tracks are left out");
    } else if (item.m_iSoundMode == SOUND_FILE && !item.m_strSoundPath.empty()) {
      const std::string extension = Lower(PathExtension(item.m_strSoundPath));
      const bool wave = extension == ".wav";
      const bool midi = extension == ".mid";
      // With another extension sound stays 0, so what played before goes on.
      if (wave || midi) {
        planned.sound = 1;  // the sound before stops, whether this one plays or not
        std::string why;
        std::string file = impl.source.SoundFile(index, why);
        std::vector<int16_t> samples;
        if (!file.empty() &&
            platform::DecodeSoundFile(
                file, wave ? platform::AudioFileType::kWave : platform::AudioFileType::kMidi,
                kAudioRate, samples, why)) {
          planned.sound = 2;
          planned.samples = std::make_shared<const std::vector<int16_t>>(std::move(samples));
          impl.anySound = true;
        } else {
          plan.notes.push_back(name + ": its sound is left out: " + why);
        }
      }
    }
    // Looks at the last item kept, so items left out in between do not matter. It has to be set
    // before the length is added, which depends on it.
    planned.atOnce = !impl.items.empty() && impl.items.back().item.m_iKind == KIND_VIDEO &&
                     impl.items.back().posterOffset < 0;
    milliseconds += impl.ItemMilliseconds(planned);
    impl.items.push_back(std::move(planned));
  }
  if (impl.items.empty()) {
    error = "the film has no picture or clip to show";
    return false;
  }
  // A last item without a hold still gets one frame period, the same that EarliestNext adds at the
  // end of Render.
  milliseconds +=
      impl.HoldMilliseconds(impl.items.back()) == 0 ? platform::kFramePeriodMilliseconds : 0;
  plan.milliseconds = milliseconds;
  const std::uint64_t num = static_cast<std::uint64_t>(impl.options.fpsNumerator);
  const std::uint64_t den = static_cast<std::uint64_t>(impl.options.fpsDenominator);
  // Rounds up, because a frame that starts before the end is emitted whole: 1010 milliseconds at
  // 25/1 give 26 frames, the last starting at 1000.
  plan.frames = (milliseconds * num + 1000 * den - 1) / (1000 * den);
  return true;
}

bool FilmExport::Render(const EncoderFactory& factory, const std::function<bool()>& interrupted,
                        ExportProgress* progress, std::string& error) {
  Impl& impl = *m_impl;
  const ExportOptions& options = impl.options;
  platform::VideoEncoderSettings settings;
  settings.container = options.container;
  settings.frameWidth = kStageWidth;
  settings.frameHeight = kStageHeight;
  settings.outputWidth = options.width;
  settings.outputHeight = options.height;
  settings.fpsNumerator = options.fpsNumerator;
  settings.fpsDenominator = options.fpsDenominator;
  settings.quality = options.quality;
  settings.threads = options.threads;
  settings.withAudio = impl.anySound;
  settings.audioRate = kAudioRate;
  ExportPlan plan;
  if (impl.items.empty() && !Plan(plan, error)) return false;
  // Collects milliseconds first and is turned into frames after the loop. It serves the progress
  // display only.
  std::uint64_t plannedFrames = 0;
  for (const PlannedItem& planned : impl.items) {
    plannedFrames += impl.ItemMilliseconds(planned);
  }
  plannedFrames = plannedFrames * static_cast<std::uint64_t>(options.fpsNumerator) /
                  (1000 * static_cast<std::uint64_t>(options.fpsDenominator));

  std::unique_ptr<platform::VideoEncoder> encoder = factory(settings, error);
  if (!encoder) return false;
  // The sampler keeps references to the encoder and the track, and the presenter to the clock,
  // window and sampler, so each is declared before its user and destroyed after it.
  ExportSoundTrack track(kAudioRate);
  FrameSampler sampler(*encoder, track, options.fpsNumerator, options.fpsDenominator,
                       impl.anySound);
  platform::ManualClock clock;
  auto window = std::make_unique<platform::Surface>(kStageWidth, kStageHeight);
  ClockPresenter presenter(clock, *window, sampler);
  platform::DeviceContext dc(window.get(), &presenter);
  auto canvas = std::make_unique<StageCanvas>(kStageWidth, kStageHeight, kStageWidth, kStageHeight);
  canvas->ListTransitions(nullptr);
  canvas->ListCaptionEffects(nullptr);
  if (!canvas->CreateBuffers(dc)) {
    error = "out of memory for the stage";
    return false;
  }
  const int count = static_cast<int>(impl.items.size());
  int number = 0;
  sampler.OnFrame([&](std::uint64_t frame) {
    // The total is raised to the current frame if the estimate falls short. The frames of a hold
    // are emitted at the next present, when number may already name the item after it.
    if (progress) progress->Update(number, count, frame, std::max(plannedFrames, frame));
    if (interrupted && interrupted()) sampler.Fail("interrupted");
  });

  std::unique_ptr<PictureSource> shown;
  int leavingKind = KIND_PICTURE;
  for (const PlannedItem& planned : impl.items) {
    if (!sampler.Ok()) break;
    ++number;
    const FilmItem& item = planned.item;
    const bool video = item.m_iKind == KIND_VIDEO;
    auto coming = std::make_unique<PictureSource>(impl.source.MediaFile());
    const bool decoded =
        planned.pictureOffset >= 0 && coming->Decode(std::to_string(planned.pictureOffset).c_str());
    // A picture that cannot be decoded ends the export, while a clip can still be shown without
    // its preview.
    if (!decoded && !video) {
      sampler.Fail("item " + std::to_string(item.m_iIndex) + ": its picture cannot be decoded");
      break;
    }
    platform::Rect fitted =
        FitRect({0, 0, item.m_iWidth, item.m_iHeight}, {0, 0, kStageWidth, kStageHeight});
    if (decoded) coming->SetDisplaySize(fitted.Width(), fitted.Height());
    // A clip without a preview comes on without a transition.
    const int result = PlayTransition(canvas.get(), dc, shown.get(),
                                      decoded ? coming.get() : nullptr, item.m_iTransitionId,
                                      item.m_iTransitionSteps, leavingKind, impl.advanceMode);
    // The clock now stands where the transition left it, and the sound changes at that moment. It
    // must be entered before the next present, which emits audio up to its own time.
    if (planned.sound == 1) track.Stop(clock.NowMilliseconds());
    if (planned.sound == 2) track.Start(planned.samples, clock.NowMilliseconds());
    if (video) {
      // ShowClip takes its start from the same clock reading, which keeps sound and pictures
      // together.
      if (planned.clipSound) track.Mix(planned.clipSound, clock.NowMilliseconds());
      const std::uint64_t start = clock.NowMilliseconds();
      std::string why;
      if (!ShowClip(planned, impl.source.MediaFile(), dc, clock, shown, why)) {
        sampler.Fail("item " + std::to_string(item.m_iIndex) + ": " + why);
        break;
      }
      // Counted from the clip's start, not from its end: a clip of 7200 milliseconds with a hold
      // of 10000 leaves the last 2800 to the poster.
      const std::uint64_t end = start + impl.HoldMilliseconds(planned);
      if (end > clock.NowMilliseconds()) clock.Advance(end - clock.NowMilliseconds());
      leavingKind = KIND_VIDEO;
      continue;
    }
    if (result == 1 && !item.m_pCaptions.empty()) {
      PlayCaptions(*canvas, dc, item.m_pCaptions, coming.get(), impl.advanceMode);
    } else {
      // As in the player: without a caption step the stage is the bare picture, which the next
      // transition leaves from.
      canvas->RestoreFrame();
      canvas->PresentStage(dc);
      dc.PresentNow();
    }
    if (shown) {
      shown->Release();
      shown->Close();
    }
    // The picture is kept until the next item, whose transition leaves from it.
    shown = std::move(coming);
    leavingKind = KIND_PICTURE;
    // Nothing is presented during the hold; moving the clock is enough, as the next present or the
    // final EmitUntil fills the time with repeats.
    clock.Advance(static_cast<std::uint64_t>(impl.HoldSeconds(item)) * 1000);
  }
  presenter.StopTaking();
  // No further present comes to push out the last hold, so it is done here. The later of the two
  // times gives the last picture at least its frame period.
  if (sampler.Ok()) sampler.EmitUntil(std::max(clock.NowMilliseconds(), presenter.EarliestNext()));
  if (!sampler.Ok()) {
    error = sampler.Error();
    return false;
  }
  // Reached only when all frames went through; after a failure or an interruption the encoder is
  // not finished.
  return encoder->Finish(error);
}
