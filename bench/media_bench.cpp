// How soon media starts, against opening the same file and reading its first block, all in this
// run on files the benchmark makes itself:
//   - StartSound to the first samples at the audio output, for a wave and a MIDI file;
//   - StartVideo to the first frame in the window surface, for a clip built ahead (as the player
//     does on its preparation thread) and for one built by StartVideo itself;
//   - PrepareNext of an 800 x 600 picture against the decode alone on the same bytes in memory.
// Each figure is the median of several runs.
//
// First samples: the audio output is a multifilesink (sync=true, so buffers leave it on the clock
// as they would leave a sound card's sink) writing one file per buffer into a fresh directory;
// an inotify watch on that directory stamps the first file closed after writing. No polling, so
// the stamp is as early as the kernel reports it.
// First frame: the window's device context presents through a presenter of the benchmark, which
// stamps the first present after which the centre of the video rectangle is no longer black.
#include <fcntl.h>
#include <sys/inotify.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "film/film_item.h"
#include "image/dib.h"
#include "image/jpeg_decoder.h"
#include "image/picture_source.h"
#include "media/picture_view.h"
#include "media/sound_player.h"
#include "media/video_player.h"
#include "platform/clock.h"
#include "platform/message_queue.h"

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

double Ms(Clock::duration d) { return std::chrono::duration<double, std::milli>(d).count(); }

double Median(std::vector<double> v) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const std::size_t n = v.size();
  return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

void PutLe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = 0; i < bytes; ++i) out.push_back((value >> (8 * i)) & 0xFF);
}
void PutBe(std::vector<unsigned char>& out, uint32_t value, int bytes) {
  for (int i = bytes - 1; i >= 0; --i) out.push_back((value >> (8 * i)) & 0xFF);
}
void PutText(std::vector<unsigned char>& out, const char* text) {
  for (; *text; ++text) out.push_back(static_cast<unsigned char>(*text));
}

bool WriteBytes(const fs::path& path, const std::vector<unsigned char>& bytes) {
  std::ofstream out(path, std::ios::binary);
  out.write(reinterpret_cast<const char*>(bytes.data()),
            static_cast<std::streamsize>(bytes.size()));
  return bool(out);
}

std::vector<uint8_t> ReadAll(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::vector<uint8_t>((std::istreambuf_iterator<char>(in)),
                              std::istreambuf_iterator<char>());
}

// Two seconds of a 16-bit stereo sine at 44.1 kHz, as a film's sound would be.
std::vector<unsigned char> SineWave() {
  const uint32_t rate = 44100, frames = rate * 2;
  std::vector<unsigned char> w;
  PutText(w, "RIFF");
  PutLe(w, 36 + frames * 4, 4);
  PutText(w, "WAVEfmt ");
  PutLe(w, 16, 4);
  PutLe(w, 1, 2);
  PutLe(w, 2, 2);
  PutLe(w, rate, 4);
  PutLe(w, rate * 4, 4);
  PutLe(w, 4, 2);
  PutLe(w, 16, 2);
  PutText(w, "data");
  PutLe(w, frames * 4, 4);
  for (uint32_t i = 0; i < frames; ++i) {
    const auto s = uint16_t(int16_t(12000 * std::sin(i * 2 * M_PI * 440 / rate)));
    PutLe(w, s, 2);
    PutLe(w, s, 2);
  }
  return w;
}

// A format 0 file of eight notes on the piano, a note on at its very start.
std::vector<unsigned char> FewNotes() {
  std::vector<unsigned char> track;
  auto event = [&](uint32_t delta, std::vector<unsigned char> bytes) {
    track.push_back(uint8_t(delta & 0x7F));  // deltas stay below 128
    track.insert(track.end(), bytes.begin(), bytes.end());
  };
  event(0, {0xC0, 0x00});
  for (uint8_t note : {60, 62, 64, 65, 67, 69, 71, 72}) {
    event(0, {0x90, note, 100});
    event(120, {0x80, note, 0});
  }
  event(0, {0xFF, 0x2F, 0x00});
  std::vector<unsigned char> m;
  PutText(m, "MThd");
  PutBe(m, 6, 4);
  PutBe(m, 0, 2);
  PutBe(m, 1, 2);
  PutBe(m, 480, 2);
  PutText(m, "MTrk");
  PutBe(m, uint32_t(track.size()), 4);
  m.insert(m.end(), track.begin(), track.end());
  return m;
}

// The reference: open the file, read its first block into a buffer kept for all runs, close.
double FirstBlockMs(const fs::path& path, std::vector<char>& buffer) {
  const auto start = Clock::now();
  const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  const ssize_t got = ::read(fd, buffer.data(), buffer.size());
  ::close(fd);
  const double ms = Ms(Clock::now() - start);
  return got > 0 ? ms : -1;
}

double FirstBlockMedian(const fs::path& path, int runs) {
  std::vector<char> buffer(4096);
  FirstBlockMs(path, buffer);  // warm, as every later open of a film's file is
  std::vector<double> times;
  for (int i = 0; i < runs; ++i) times.push_back(FirstBlockMs(path, buffer));
  return Median(times);
}

struct NullWindow : platform::MessageTarget {
  intptr_t HandleMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

// Stamps the first file closed after writing in a directory.
class FirstWrite {
 public:
  explicit FirstWrite(const fs::path& dir) {
    m_fd = inotify_init1(IN_CLOEXEC);
    if (m_fd >= 0) m_watch = inotify_add_watch(m_fd, dir.c_str(), IN_CLOSE_WRITE);
    m_thread = std::thread([this] {
      alignas(inotify_event) char events[4096];
      if (::read(m_fd, events, sizeof events) > 0) m_when = Clock::now();
      m_done = true;
    });
  }
  ~FirstWrite() {
    // Closing the descriptor does not wake a blocked read; removing the watch does (IN_IGNORED).
    if (m_watch >= 0) inotify_rm_watch(m_fd, m_watch);
    m_thread.join();
    ::close(m_fd);
  }
  bool ok() const { return m_fd >= 0 && m_watch >= 0; }
  // Waits up to the time given; false when nothing was written.
  bool Wait(std::chrono::milliseconds limit, Clock::time_point* when) {
    const auto deadline = Clock::now() + limit;
    while (!m_done && Clock::now() < deadline)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!m_done) return false;
    *when = m_when;
    return true;
  }

 private:
  int m_fd = -1;
  int m_watch = -1;
  std::atomic<bool> m_done{false};
  Clock::time_point m_when{};
  std::thread m_thread;
};

struct SoundFigures {
  double firstSamples = 0;
  double startReturns = 0;
  int failures = 0;
};

SoundFigures MeasureSound(const fs::path& dir, const fs::path& file, int runs) {
  platform::WallClock clock;
  platform::MessageQueue queue{clock};
  NullWindow window;
  SoundPlayer player(MediaWindow{&window, &queue, nullptr});
  std::vector<double> first, returns;
  SoundFigures figures;
  for (int i = -1; i < runs; ++i) {  // run -1 warms the caches and is not counted
    const fs::path out = dir / ("heard-" + file.stem().string() + "-" + std::to_string(i + 1));
    fs::create_directories(out);
    const std::string sink =
        "audioconvert ! audio/x-raw,format=S16LE ! multifilesink sync=true location=" +
        out.string() + "/%05d.raw";
    setenv("BRONTAVEL_AUDIO_SINK", sink.c_str(), 1);
    Clock::time_point written;
    bool heard = false;
    Clock::time_point start, started;
    {
      FirstWrite watch(out);
      if (!watch.ok()) {
        std::fprintf(stderr, "inotify failed\n");
        std::exit(1);
      }
      start = Clock::now();
      const int result = player.StartSound(file.c_str());
      started = Clock::now();
      heard = result != 0 && watch.Wait(std::chrono::seconds(10), &written);
    }
    player.StopSound();
    fs::remove_all(out);
    if (!heard) {
      ++figures.failures;
      continue;
    }
    if (i < 0) continue;
    first.push_back(Ms(written - start));
    returns.push_back(Ms(started - start));
  }
  unsetenv("BRONTAVEL_AUDIO_SINK");
  figures.firstSamples = Median(first);
  figures.startReturns = Median(returns);
  return figures;
}

// The window's presenter: stamps the first present that shows a frame at the probe point.
class StampingPresenter : public platform::FramePresenter {
 public:
  explicit StampingPresenter(const platform::Surface& surface) : m_surface(surface) {}
  void Arm(int x, int y) {
    m_x = x;
    m_y = y;
    m_stamped = false;
  }
  void PresentNow() override { Stamp(); }
  void PresentFrame() override { Stamp(); }
  bool Stamped() const { return m_stamped; }
  Clock::time_point When() const { return m_when; }

 private:
  void Stamp() {
    if (m_stamped) return;
    const uint8_t* p = m_surface.Row(m_surface.Height() - 1 - m_y) + m_x * 3;
    if (p[0] || p[1] || p[2]) {
      m_when = Clock::now();
      m_stamped = true;
    }
  }
  const platform::Surface& m_surface;
  int m_x = 0, m_y = 0;
  bool m_stamped = false;
  Clock::time_point m_when{};
};

struct VideoFigures {
  double firstFrame = 0;
  double runningFrame = 0;
  int failures = 0;
};

VideoFigures MeasureVideo(const fs::path& clip, const fs::path& picture, bool prepared, int runs) {
  setenv("BRONTAVEL_AUDIO_SINK", "fakesink sync=true", 1);
  platform::WallClock clock;
  platform::MessageQueue queue{clock};
  platform::Surface surface(1024, 768);
  StampingPresenter presenter(surface);
  platform::DeviceContext dc(&surface, &presenter);
  NullWindow window;
  const MediaWindow owner{&window, &queue, &dc};
  const platform::Rect stage{112, 84, 912, 684};
  FilmItem item;
  item.m_iKind = KIND_VIDEO;
  item.m_iIndex = 1;
  item.m_strMediaPath = clip.string();
  item.m_strPosterPath = "0";
  item.m_strPreviewPath = "0";
  item.m_iWidth = 640;
  item.m_iHeight = 480;
  std::vector<double> first, running;
  VideoFigures figures;
  for (int i = -1; i < runs; ++i) {
    VideoPlayer video(owner, &item, stage, picture.string());
    std::fill(surface.Row(0), surface.Row(0) + std::size_t(surface.Stride()) * surface.Height(),
              uint8_t(0));
    if (prepared) {
      PictureSource* next = nullptr;
      video.PrepareVideo(clip.c_str(), item.m_iWidth, item.m_iHeight, "0", &next);
      if (!video.NextGraphReady()) {
        ++figures.failures;
        continue;
      }
    }
    presenter.Arm(512, 384);
    PictureSource *current = nullptr, *previous = nullptr;
    const auto start = Clock::now();
    video.StartVideo(&item, prepared, &current, &previous);
    // The frames of the running clip come through the window thread's messages; the probe point
    // is blacked so that the next frame drawn there is seen.
    uint8_t* probe = surface.Row(surface.Height() - 1 - 384) + 512 * 3;
    std::fill(probe, probe + 3, uint8_t(0));
    const bool firstSeen = presenter.Stamped();
    const Clock::time_point firstAt = presenter.When();
    presenter.Arm(512, 384);
    const auto deadline = Clock::now() + std::chrono::seconds(5);
    while (!presenter.Stamped() && Clock::now() < deadline) {
      if (!queue.DispatchOnePending()) std::this_thread::yield();
    }
    const bool runningSeen = presenter.Stamped();
    video.StopVideo(true);
    if (!firstSeen || !runningSeen) {
      ++figures.failures;
      continue;
    }
    if (i < 0) continue;
    first.push_back(Ms(firstAt - start));
    running.push_back(Ms(presenter.When() - start));
  }
  unsetenv("BRONTAVEL_AUDIO_SINK");
  figures.firstFrame = Median(first);
  figures.runningFrame = Median(running);
  return figures;
}

void WritePhotoLikePpm(const fs::path& path, int width, int height) {
  std::vector<uint8_t> rgb(static_cast<std::size_t>(width) * height * 3);
  std::mt19937 rng(7);
  for (int y = 0; y < height; ++y) {
    for (int x = 0; x < width; ++x) {
      const double fx = double(x) / width, fy = double(y) / height;
      const int noise = int(rng() % 17) - 8;
      const int v[3] = {int(128 + 100 * std::sin(9.0 * fx + 3.0 * fy)) + noise,
                        int(128 + 90 * std::cos(7.0 * fy - 4.0 * fx)) + noise,
                        int(220 * fx * (1 - fy) + 20) + noise};
      uint8_t* px = &rgb[(static_cast<std::size_t>(y) * width + x) * 3];
      for (int c = 0; c < 3; ++c) px[c] = uint8_t(std::clamp(v[c], 0, 255));
    }
  }
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << " " << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
}

// The decode alone on the bytes in memory: one stream over them, rewound for each picture, the
// decoder and the bitmap built from its planes, as the picture source does.
double DecodeInMemoryMs(std::FILE* memory, CDib& bitmap) {
  const auto start = Clock::now();
  std::rewind(memory);
  JpegDecoder decoder(memory);
  if (!decoder.IsReady() || !decoder.DecodeStream()) return -1;
  const PlaneView luma = decoder.GetComponent(0).GetPlane();
  const PlaneView cb = decoder.GetComponent(1).GetPlane();
  const PlaneView cr = decoder.GetComponent(2).GetPlane();
  int h = 0, v = 0;
  if (!decoder.GetChromaReplication(&h, &v) ||
      !bitmap.BuildFromPlanes(luma, cb, cr, h, v, decoder.GetWidth(), decoder.GetHeight()))
    return -1;
  return Ms(Clock::now() - start);
}

struct PictureFigures {
  double prepareNext = 0;
  double decodeInMemory = 0;
  double pictureSource = 0;
};

PictureFigures MeasurePictures(const fs::path& jpeg, int runs) {
  std::vector<uint8_t> bytes = ReadAll(jpeg);
  std::FILE* memory = fmemopen(bytes.data(), bytes.size(), "rb");
  CDib bitmap;
  PictureSource source(jpeg.string());

  platform::WallClock clock;
  platform::MessageQueue queue{clock};
  platform::Surface surface(1024, 768);
  platform::DeviceContext dc(&surface);
  NullWindow window;
  PictureView view(MediaWindow{&window, &queue, &dc}, jpeg.string());
  FilmItem item;
  item.m_iKind = KIND_PICTURE;
  item.m_iIndex = 1;
  item.m_iWidth = 800;
  item.m_iHeight = 600;
  view.Attach(&item, {112, 84, 912, 684});

  std::vector<double> prepare, inMemory, reused;
  for (int i = -2; i < runs; ++i) {  // interleaved, so that all three see the same machine
    auto start = Clock::now();
    PictureSource* next = nullptr;
    const int prepared = view.PrepareNext("0", 800, 600, &next);
    const double prepareMs = Ms(Clock::now() - start);

    const double memoryMs = memory ? DecodeInMemoryMs(memory, bitmap) : -1;

    start = Clock::now();
    source.Release();
    const int decoded = source.Decode("0");
    const double reusedMs = Ms(Clock::now() - start);
    if (prepared != 1 || memoryMs < 0 || decoded != 1) {
      std::fprintf(stderr, "a picture decode failed\n");
      std::exit(1);
    }
    if (i < 0) continue;
    prepare.push_back(prepareMs);
    inMemory.push_back(memoryMs);
    reused.push_back(reusedMs);
  }
  source.Release();
  source.Close();
  if (memory) std::fclose(memory);
  return {Median(prepare), Median(inMemory), Median(reused)};
}

bool Run(const std::string& command) {
  if (std::system(command.c_str()) == 0) return true;
  std::fprintf(stderr, "failed: %s\n", command.c_str());
  return false;
}

void Line(const char* what, double ms, double referenceMs, const char* goal) {
  std::printf("%-44s %9.2f ms  %9.4f ms  %9.0f x   %s\n", what, ms, referenceMs,
              referenceMs > 0 ? ms / referenceMs : 0.0, goal);
}

}  // namespace

int main() {
  const fs::path dir =
      fs::temp_directory_path() / ("brontavel-media-bench-" + std::to_string(getpid()));
  fs::create_directories(dir);
  const fs::path wav = dir / "tone.wav", mid = dir / "notes.mid", clip = dir / "clip.avi";
  const fs::path poster = dir / "poster.jpg", ppm = dir / "photo.ppm", photo = dir / "photo.jpg";
  // Two seconds of a 640 x 480 clip at 25 frames a second with its sound, as a film's clip has.
  const bool made =
      WriteBytes(wav, SineWave()) && WriteBytes(mid, FewNotes()) &&
      Run("gst-launch-1.0 -q avimux name=mux ! filesink location='" + clip.string() +
          "' videotestsrc num-buffers=50 ! video/x-raw,width=640,height=480,framerate=25/1 ! "
          "jpegenc ! mux. "
          "audiotestsrc num-buffers=86 ! audio/x-raw,format=S16LE,rate=44100,channels=2 ! mux.") &&
      Run("gst-launch-1.0 -q videotestsrc num-buffers=1 ! video/x-raw,width=640,height=480 ! "
          "jpegenc ! "
          "filesink location='" +
          poster.string() + "'");
  if (!made) return 1;
  WritePhotoLikePpm(ppm, 800, 600);
  if (!Run("cjpeg -quality 85 -outfile '" + photo.string() + "' '" + ppm.string() + "'")) return 1;

  const int soundRuns = 9, midiRuns = 5, videoRuns = 9, pictureRuns = 41, blockRuns = 101;
  std::printf(
      "medians of %d (wave, clips), %d (MIDI) and %d (pictures) runs, after a warm-up run\n",
      soundRuns, midiRuns, pictureRuns);
  std::printf("%-44s %12s  %12s  %11s   %s\n", "measure", "time", "reference", "ratio", "goal");

  const SoundFigures wave = MeasureSound(dir, wav, soundRuns);
  const double wavBlock = FirstBlockMedian(wav, blockRuns);
  Line("wave: StartSound to first samples", wave.firstSamples, wavBlock, "within 50 ms");
  std::printf("%-44s %9.2f ms\n", "  (StartSound returned after)", wave.startReturns);

  const SoundFigures midi = MeasureSound(dir, mid, midiRuns);
  const double midBlock = FirstBlockMedian(mid, blockRuns);
  Line("MIDI: StartSound to first samples", midi.firstSamples, midBlock, "within 50 ms");
  std::printf("%-44s %9.2f ms\n", "  (StartSound returned after)", midi.startReturns);

  const double clipBlock = FirstBlockMedian(clip, blockRuns);
  const VideoFigures ahead = MeasureVideo(clip, poster, true, videoRuns);
  Line("clip built ahead: StartVideo to first frame", ahead.firstFrame, clipBlock, "within 100 ms");
  Line("  to the first frame of the running clip", ahead.runningFrame, clipBlock, "");
  const VideoFigures cold = MeasureVideo(clip, poster, false, videoRuns);
  Line("clip built at start: StartVideo to 1st frame", cold.firstFrame, clipBlock, "within 100 ms");
  Line("  to the first frame of the running clip", cold.runningFrame, clipBlock, "");

  const PictureFigures pictures = MeasurePictures(photo, pictureRuns);
  std::printf("%-44s %9.2f ms\n", "800 x 600: PrepareNext", pictures.prepareNext);
  std::printf("%-44s %9.2f ms   PrepareNext adds %+.1f %% (goal under 10 %%)\n",
              "  decode in memory (JpegDecoder + CDib)", pictures.decodeInMemory,
              100.0 * (pictures.prepareNext / pictures.decodeInMemory - 1));
  std::printf("%-44s %9.2f ms   PrepareNext adds %+.1f %%\n",
              "  decode by one PictureSource, reused", pictures.pictureSource,
              100.0 * (pictures.prepareNext / pictures.pictureSource - 1));
  const int failures = wave.failures + midi.failures + ahead.failures + cold.failures;
  if (failures) std::printf("runs without samples or frames: %d\n", failures);
  fs::remove_all(dir);
  return failures ? 1 : 0;
}
