// brontavel export and pack --pictures, run as a film's maker runs them, the
// result read back by outside tools.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "platform/video_encoder.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tools/export_source.h"
#include "tools/film_export.h"

using namespace test_support;

namespace {

#ifdef __SANITIZE_ADDRESS__
// Under the sanitizers the tool's leak check takes full stacks and is told what GLib keeps from
// its load until exit.
const std::string kTool =
    std::string("ASAN_OPTIONS=${ASAN_OPTIONS}:fast_unwind_on_malloc=0 LSAN_OPTIONS=suppressions=") +
    BRONTAVEL_SOURCE_DIR + "/tests/tools/tool_lsan_suppressions.txt " + BRONTAVEL_BIN_DIR +
    "/brontavel";
#else
const std::string kTool = std::string(BRONTAVEL_BIN_DIR) + "/brontavel";
#endif

// One second of a 440 Hz tone, 48 kHz mono 16-bit.
void WriteTone(const std::string& path) {
  const int rate = 48000, count = rate;
  std::vector<int16_t> samples(count);
  for (int i = 0; i < count; ++i)
    samples[i] = static_cast<int16_t>(12000 * std::sin(2 * 3.14159265 * 440 * i / rate));
  auto u32 = [](std::ofstream& o, uint32_t v) { o.write(reinterpret_cast<char*>(&v), 4); };
  auto u16 = [](std::ofstream& o, uint16_t v) { o.write(reinterpret_cast<char*>(&v), 2); };
  std::ofstream o(path, std::ios::binary);
  o.write("RIFF", 4);
  u32(o, 36 + count * 2);
  o.write("WAVEfmt ", 8);
  u32(o, 16);
  u16(o, 1);
  u16(o, 1);
  u32(o, rate);
  u32(o, rate * 2);
  u16(o, 2);
  u16(o, 16);
  o.write("data", 4);
  u32(o, count * 2);
  o.write(reinterpret_cast<char*>(samples.data()), count * 2);
}

// Three items of 8 steps, a caption on the second, its tone stopped by the
// third. An item lasts (9 - 1) frames of 40 ms plus its 1 s; the one with the
// caption adds the caption step's 33 frames.
constexpr int kItemMilliseconds = 8 * 40 + 1000;
constexpr int kCaptionedItemMilliseconds = 41 * 40 + 1000;
constexpr int kFilmMilliseconds = 2 * kItemMilliseconds + kCaptionedItemMilliseconds;
const char* kFilm = R"({"loop": false, "items": [
  {"kind": "picture", "file": "a.jpg", "transition": "cross-fade", "steps": 8, "duration": 1},
  {"kind": "picture", "file": "b.jpg", "transition": "cross-fade", "steps": 8, "duration": 1,
   "sound": "tone.wav", "captions": [{"text": "Hello", "x": 300, "y": 250}]},
  {"kind": "picture", "file": "c.jpg", "transition": "cross-fade", "steps": 8, "duration": 1,
   "sound_mode": "stop"}]})";

class ExportTest : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("convert");
    ASSERT_EQ(RunCommand("convert -size 800x600 gradient:red-blue " + dir / "a.jpg"), 0);
    ASSERT_EQ(RunCommand("convert -size 640x480 gradient:yellow-green " + dir / "b.jpg"), 0);
    ASSERT_EQ(RunCommand("convert -size 800x600 xc:gray40 " + dir / "c.jpg"), 0);
    WriteTone(dir / "tone.wav");
    std::ofstream(dir / "film.json") << kFilm;
  }
  ScratchDir dir;
};

double Number(const std::string& text, const std::string& key) {
  std::size_t at = text.find(key);
  return at == std::string::npos ? -1 : std::atof(text.c_str() + at + key.size());
}

// What a standard player makes of the file: the discoverer's report, once
// gst-play-1.0 has played every stream of it to the end without an error (into
// fake sinks, which take it as fast as it decodes). The player exits with 0
// even after an error, so its words are read.
std::string PlayedThrough(const std::string& file) {
  std::string played;
  EXPECT_EQ(RunCommand("gst-play-1.0 --no-interactive --videosink=fakesink "
                       "--audiosink=fakesink " +
                           file + " 2>&1",
                       &played),
            0)
      << played;
  EXPECT_EQ(played.find("ERROR"), std::string::npos) << played;
  EXPECT_NE(played.find("Reached end of play list"), std::string::npos) << played;
  std::string found;
  EXPECT_EQ(RunCommand("gst-discoverer-1.0 " + file + " 2>&1", &found), 0);
  return found;
}

// Frame n of a video as a picture.
void ExtractFrame(const std::string& video, int n, const std::string& png) {
  ASSERT_EQ(RunCommand("ffmpeg -v error -i " + video + " -vf 'select=eq(n\\," + std::to_string(n) +
                       ")' -vframes 1 " + png),
            0);
}

// PSNR of two pictures over the rectangle w x h at (x, y).
double RegionPsnr(const std::string& a, const std::string& b, int x, int y, int w, int h) {
  const std::string crop = "crop=" + std::to_string(w) + ":" + std::to_string(h) + ":" +
                           std::to_string(x) + ":" + std::to_string(y);
  std::string text;
  RunCommand("ffmpeg -i " + a + " -i " + b + " -lavfi '[0]" + crop + "[a];[1]" + crop +
                 "[b];[a][b]psnr' -f null - 2>&1",
             &text);
  EXPECT_NE(text.find("average:"), std::string::npos) << text;
  const double value = Number(text, "average:");
  return text.find("average:inf") != std::string::npos ? 100 : value;
}

// Decoded sound of a video, mono at 48 kHz.
std::vector<int16_t> SoundOf(const std::string& video, const std::string& raw) {
  EXPECT_EQ(RunCommand("ffmpeg -v error -i " + video + " -ac 1 -ar 48000 -f s16le " + raw), 0);
  std::ifstream in(raw, std::ios::binary);
  std::vector<char> bytes((std::istreambuf_iterator<char>(in)), {});
  return std::vector<int16_t>(reinterpret_cast<int16_t*>(bytes.data()),
                              reinterpret_cast<int16_t*>(bytes.data()) + bytes.size() / 2);
}

TEST_F(ExportTest, RendersThePlayersFramesAndSound) {
  REQUIRE_TOOL("ffprobe");
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("gst-play-1.0");
  REQUIRE_TOOL("gst-discoverer-1.0");
  const std::string out = dir / "film.webm";
  ASSERT_EQ(RunCommand(kTool + " export " + dir / "film.json" + " -o " + out), 0);
  std::string probe;
  ASSERT_EQ(RunCommand("ffprobe -v error -show_entries format=duration -show_entries "
                       "stream=codec_type " +
                           out,
                       &probe),
            0);
  EXPECT_NEAR(Number(probe, "duration="), kFilmMilliseconds / 1000.0, 0.04) << probe;
  EXPECT_NE(probe.find("codec_type=audio"), std::string::npos);
  const std::string found = PlayedThrough(out);
  EXPECT_NE(found.find("VP9"), std::string::npos) << found;
  EXPECT_NE(found.find("Opus"), std::string::npos) << found;

  // Frame 4 of 8 of item 2's transition against the preview of the same
  // transition.
  const int frame = kItemMilliseconds / 40 + 4;
  ASSERT_EQ(RunCommand("ffmpeg -v error -i " + out + " -vf 'select=eq(n\\," +
                       std::to_string(frame) + ")' -vframes 1 " + dir / "got.png"),
            0);
  ASSERT_EQ(RunCommand(kTool + " preview transition cross-fade --steps 8 " + dir / "a.jpg" + " " +
                       dir / "b.jpg" + " -o " + dir / "preview" + " --frame 4"),
            0);
  std::string psnr;
  RunCommand("ffmpeg -i " + dir / "got.png" + " -i " + dir / "preview/frame-004.png" +
                 " -lavfi psnr -f null - 2>&1",
             &psnr);
  EXPECT_GT(Number(psnr, "average:"), 35.0) << psnr;

  // Item 2's last transition frame is the bare picture; a frame after the
  // caption step shows the caption where it stands (about 70 x 23 pixels from
  // (302, 256)) and nothing else changed.
  const int bare = kItemMilliseconds / 40 + 8;
  ExtractFrame(out, bare, dir / "bare.png");
  ExtractFrame(out, bare + 33 + 5, dir / "captioned.png");
  EXPECT_LT(RegionPsnr(dir / "bare.png", dir / "captioned.png", 298, 252, 80, 32), 20.0);
  EXPECT_GT(RegionPsnr(dir / "bare.png", dir / "captioned.png", 0, 0, 800, 240), 35.0);

  // The tone starts when item 2's transition has ended and is stopped by
  // item 3.
  const std::vector<int16_t> pcm = SoundOf(out, dir / "sound.raw");
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    if (std::abs(pcm[i]) > 2000) {
      if (first == 0) first = i;
      last = i;
    }
  }
  EXPECT_NEAR(first / 48.0, kItemMilliseconds + 8 * 40, 30);
  EXPECT_NEAR(last / 48.0, kItemMilliseconds + 8 * 40 + 1000, 30);
}

// A MIDI file of one half-second note (middle C) from the start.
void WriteNote(const std::string& path) {
  const unsigned char midi[] = {'M', 'T',  'h',  'd', 0, 0, 0, 6,  0, 0,    0,  1,   0,  96,  //
                                'M', 'T',  'r',  'k', 0, 0, 0, 12, 0, 0x90, 60, 100, 96, 0x80,
                                60,  0,  //
                                0,   0xFF, 0x2F, 0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(midi), sizeof midi);
}

TEST_F(ExportTest, WritesMp4WithMidiSound) {
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("gst-play-1.0");
  REQUIRE_TOOL("gst-discoverer-1.0");
  WriteNote(dir / "note.mid");
  std::ofstream(dir / "short.json") << R"({"loop": false, "items": [
    {"kind": "picture", "file": "a.jpg", "transition": "cross-fade", "steps": 2,
     "duration": 1, "sound": "note.mid"}]})";
  const std::string out = dir / "short.mp4";
  std::string text;
  ASSERT_EQ(
      RunCommand(kTool + " export " + dir / "short.json" + " -o " + out + " --size 160x120 2>&1",
                 &text),
      0)
      << text;
  const std::string found = PlayedThrough(out);
  EXPECT_NE(found.find("H.264"), std::string::npos) << found;
  EXPECT_NE(found.find("AAC"), std::string::npos) << found;
  EXPECT_NE(found.find("Width: 160"), std::string::npos) << found;
  // (3 - 1) frames of 40 ms and the second of the picture, which has no captions; the AAC
  // track may run a frame of its own longer.
  EXPECT_NEAR(Number(found, "Duration: 0:00:"), 1.08, 0.05) << found;
  // The note sounds from the start of the film for about half a second, then
  // the track is silent.
  const std::vector<int16_t> pcm = SoundOf(out, dir / "note.raw");
  std::size_t sounding = 0, after = 0;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    if (i < 48000 * 7 / 10)
      sounding += std::abs(pcm[i]) > 100;
    else
      after = std::max<std::size_t>(after, std::abs(pcm[i]));
  }
  EXPECT_GT(sounding, 48000u / 5);
  EXPECT_LT(after, 50u);
}

// The colour at (x, y) of a picture, as "r,g,b".
std::string PixelAt(const std::string& png, int x, int y) {
  std::string text;
  EXPECT_EQ(RunCommand("convert " + png + " -format '%[fx:int(255*p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}.r)],%[fx:int(255*p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}.g)],%[fx:int(255*p{" + std::to_string(x) + "," +
                           std::to_string(y) + "}.b)]' info:",
                       &text),
            0);
  return text;
}

bool Near(const std::string& rgb, int r, int g, int b) {
  int got[3] = {-1000, -1000, -1000};
  std::sscanf(rgb.c_str(), "%d,%d,%d", &got[0], &got[1], &got[2]);
  return std::abs(got[0] - r) < 24 && std::abs(got[1] - g) < 24 && std::abs(got[2] - b) < 24;
}

TEST_F(ExportTest, PlaysAClipInItsRectangleWithItsSound) {
  REQUIRE_TOOL("ffmpeg");
  REQUIRE_TOOL("ffprobe");
  REQUIRE_TOOL("gst-launch-1.0");
  // One second of red at 160 x 90 with a tone, a green preview and a blue
  // poster.
  ASSERT_EQ(RunCommand("gst-launch-1.0 -q videotestsrc num-buffers=25 "
                       "pattern=solid-color foreground-color=0xffff0000 ! "
                       "video/x-raw,width=160,height=90,framerate=25/1 ! "
                       "vp8enc ! webmmux name=m ! filesink location=" +
                       dir / "clip.webm" +
                       " audiotestsrc num-buffers=47 samplesperbuffer=1024 "
                       "volume=0.4 ! audio/x-raw,rate=48000,channels=2 ! "
                       "opusenc ! m."),
            0);
  ASSERT_EQ(RunCommand("convert -size 160x90 xc:lime " + dir / "preview.jpg"), 0);
  ASSERT_EQ(RunCommand("convert -size 160x90 xc:blue " + dir / "poster.jpg"), 0);
  std::ofstream(dir / "clip.json") << R"({"loop": false, "items": [
    {"kind": "picture", "file": "c.jpg", "transition": "cross-fade", "steps": 2, "duration": 1},
    {"kind": "video", "file": "clip.webm", "preview": "preview.jpg", "poster": "poster.jpg",
     "transition": "cross-fade", "steps": 2, "duration": 2},
    {"kind": "picture", "file": "a.jpg", "transition": "cross-fade", "steps": 2, "duration": 1}]})";
  const std::string out = dir / "clip-film.webm";
  std::string text;
  ASSERT_EQ(
      RunCommand(kTool + " export " + dir / "clip.json" + " -o " + out + " --size 400x300 2>&1",
                 &text),
      0)
      << text;
  // Item 1 lasts (3 - 1) frames and its second; the clip starts after the 2
  // further frames of item 2's transition and plays its second, then the
  // poster stands until the item's 2 s are up.
  const int clipStart = 1080 + 80;
  EXPECT_NE(text.find("(106 frames, 4.24 s)"), std::string::npos) << text;
  ExtractFrame(out, (clipStart + 500) / 40, dir / "playing.png");
  ExtractFrame(out, (clipStart + 1500) / 40, dir / "ended.png");
  // The clip fills its rectangle, 400 x 225 from the top 37, over black.
  const std::string playing = PixelAt(dir / "playing.png", 200, 150);
  EXPECT_TRUE(Near(playing, 255, 0, 0)) << playing;
  const std::string above = PixelAt(dir / "playing.png", 200, 20);
  EXPECT_TRUE(Near(above, 0, 0, 0)) << above;
  const std::string poster = PixelAt(dir / "ended.png", 200, 150);
  EXPECT_TRUE(Near(poster, 0, 0, 255)) << poster;

  // Its sound plays with it, and only then.
  const std::vector<int16_t> pcm = SoundOf(out, dir / "clip.raw");
  std::size_t first = 0, last = 0;
  for (std::size_t i = 0; i < pcm.size(); ++i) {
    if (std::abs(pcm[i]) > 2000) {
      if (first == 0) first = i;
      last = i;
    }
  }
  EXPECT_NEAR(first / 48.0, clipStart, 30);
  EXPECT_NEAR(last / 48.0, clipStart + 1000, 30);

  // Without a preview the clip comes on at once, and without a poster the
  // next picture is put up at once; the clip's sound (about 1.003 s) sets its
  // length where the item has no duration: 1080 + 1003 + (1 - 1) frames and a
  // second, 78 frames.
  std::ofstream(dir / "bare.json") << R"({"loop": false, "items": [
    {"kind": "picture", "file": "c.jpg", "transition": "cross-fade", "steps": 2, "duration": 1},
    {"kind": "video", "file": "clip.webm", "width": 160, "height": 90,
     "transition": "cross-fade", "steps": 8, "duration": 0},
    {"kind": "picture", "file": "a.jpg", "transition": "cross-fade", "steps": 8, "duration": 1}]})";
  ASSERT_EQ(RunCommand(kTool + " export " + dir / "bare.json" + " -o " + dir / "bare.webm" +
                           " --size 160x120 2>&1",
                       &text),
            0)
      << text;
  EXPECT_NE(text.find("(78 frames, 3.08 s)"), std::string::npos) << text;
  std::string probe;
  RunCommand("ffprobe -v error -show_entries format=duration " + dir / "bare.webm", &probe);
  EXPECT_NEAR(Number(probe, "duration="), 3.12, 0.001) << probe;
}

TEST_F(ExportTest, RefusesAnExistingOutputAndLeavesNothingOnFailure) {
  const std::string out = dir / "film.mp4";
  std::ofstream(out) << "keep me";
  std::string text;
  EXPECT_EQ(RunCommand(kTool + " export " + dir / "film.json" + " -o " + out + " 2>&1", &text), 1);
  EXPECT_NE(text.find("--force"), std::string::npos) << text;
  std::ifstream in(out);
  std::string kept((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(kept, "keep me");
  EXPECT_EQ(RunCommand(kTool + " export " + dir / "film.json" + " -o " + dir / "film.avi" + " 2>&1",
                       &text),
            1);
}

// An encoder that gives up after a few frames, as a full disk would make it.
class FailingEncoder final : public platform::VideoEncoder {
 public:
  bool AddFrame(const uint8_t*, int, std::string& error) override { return Count(error); }
  bool RepeatFrame(std::string& error) override { return Count(error); }
  bool AddAudio(const int16_t*, std::size_t, std::string&) override { return true; }
  bool Finish(std::string&) override { return true; }
  int frames = 0;

 private:
  bool Count(std::string& error) {
    if (++frames < 10) return true;
    error = "no space left on the device";
    return false;
  }
};

TEST_F(ExportTest, StopsAtAFailingEncoderOrAnInterrupt) {
  ExportSource source;
  std::vector<std::string> notes;
  std::string error;
  ASSERT_TRUE(source.Open(dir / "film.json", notes, error)) << error;
  for (bool interrupt : {false, true}) {
    FilmExport exporter(source, ExportOptions{});
    ExportPlan plan;
    ASSERT_TRUE(exporter.Plan(plan, error)) << error;
    EXPECT_EQ(plan.milliseconds, static_cast<unsigned>(kFilmMilliseconds));
    FailingEncoder* made = nullptr;
    auto factory = [&](const platform::VideoEncoderSettings& settings, std::string&) {
      EXPECT_TRUE(settings.withAudio);
      auto encoder = std::make_unique<FailingEncoder>();
      made = encoder.get();
      if (interrupt) made->frames = -1000000;
      return std::unique_ptr<platform::VideoEncoder>(std::move(encoder));
    };
    int asked = 0;
    EXPECT_FALSE(exporter.Render(
        factory, [&] { return interrupt && ++asked > 5; }, nullptr, error));
    EXPECT_EQ(error, interrupt ? "interrupted" : "no space left on the device");
  }
}

TEST(PackPicturesTest, PacksAFolderInNaturalOrderAndSkipsTheRest) {
  REQUIRE_TOOL("convert");
  ScratchDir dir;
  std::filesystem::create_directory(dir / "pics");
  for (const char* name : {"img10.jpg", "img2.png", "IMG_1.jpg", "img1.jpg"})
    ASSERT_EQ(RunCommand("convert -size 64x48 xc:white " + dir / ("pics/" + std::string(name))), 0);
  std::ofstream(dir / "pics/readme.txt") << "not a picture";
  std::string text;
  ASSERT_EQ(
      RunCommand(kTool + " pack --pictures " + dir / "pics" + " --print-manifest 2>&1", &text), 0);
  std::size_t a = text.find("IMG_1.jpg"), b = text.find("img1.jpg"), c = text.find("img2.png"),
              d = text.find("img10.jpg");
  EXPECT_TRUE(a < b && b < c && c < d && d != std::string::npos) << text;
  EXPECT_NE(text.find("skipped: " + dir / "pics/readme.txt"), std::string::npos) << text;
  EXPECT_NE(text.find("\"random\""), std::string::npos);
  ASSERT_EQ(
      RunCommand(kTool + " pack --pictures " + dir / "pics" + " -o " + dir / "film 2>&1", &text), 0)
      << text;
  EXPECT_EQ(
      RunCommand(kTool + " pack --pictures " + dir / "pics" + " -o " + dir / "film 2>&1", &text),
      1);
  EXPECT_NE(text.find("--force"), std::string::npos);

  std::filesystem::create_directory(dir / "empty");
  std::ofstream(dir / "empty/a.jpg") << "no picture";
  EXPECT_EQ(
      RunCommand(kTool + " pack --pictures " + dir / "empty" + " -o " + dir / "e 2>&1", &text), 1);
  EXPECT_NE(text.find("holds no picture"), std::string::npos) << text;
  EXPECT_FALSE(std::filesystem::exists(dir / "e"));
}

}  // namespace
