// Sound, clips and presentations in a real window under Xvfb, on the real GStreamer pipelines and
// a viewer program of the test's own.
#include <gtest/gtest.h>
#include <stdlib.h>

#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/player_session.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

using player_test::Near;
using player_test::PlayerRun;
using player_test::Rgb;
using player_test::StageCentre;
using player_test::WaitFor;

namespace fs = std::filesystem;

// Runs packed films with sound, video and presentation items in the real player and judges them
// from outside, by screen pixels, the event log, the exit code and files on disk. Each case makes
// its media in a scratch directory, packs a manifest into an executable and starts that through
// PlayerRun. The audio sink and the viewer come from environment variables, which PlayerRun copies
// when it is constructed, so a case must set them before that. The cases wait for an item to be
// logged as shown before they send keys or judge its picture.
const Rgb kGreen = {30, 200, 40};
const Rgb kBlue = {30, 40, 210};
const Rgb kWhite = {255, 255, 255};
const Rgb kBlack = {0, 0, 0};

// A second of a 440 Hz tone, 8 kHz mono 16-bit.
void WriteTone(const fs::path& path) {
  const uint32_t rate = 8000, count = 8000;
  std::ofstream out(path, std::ios::binary);
  // Writes the bytes in memory order, which matches WAV's little-endian fields only on a
  // little-endian host.
  auto u32 = [&](uint32_t v) { out.write(reinterpret_cast<const char*>(&v), 4); };
  auto u16 = [&](uint16_t v) { out.write(reinterpret_cast<const char*>(&v), 2); };
  out << "RIFF";
  // The RIFF size counts what follows it: 36 header bytes and 8000 * 2 sample bytes, 16036, in a
  // file of 16044.
  u32(36 + count * 2);
  out << "WAVEfmt ";
  // A 16-byte format block: PCM, one channel, 8000 samples and 16000 bytes a second, 2 bytes a
  // frame, 16 bits a sample.
  u32(16), u16(1), u16(1), u32(rate), u32(rate * 2), u16(2), u16(16);
  out << "data";
  u32(count * 2);
  for (uint32_t i = 0; i < count; ++i) u16(static_cast<uint16_t>(8000 * std::sin(i * 0.3455)));
}

class PlayerMediaEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("xdotool");
    REQUIRE_TOOL("import");
    REQUIRE_TOOL("cjpeg");
    // The first call also sets DISPLAY, which the player and xdotool inherit, so it has to come
    // before either is started.
    ASSERT_TRUE(player_test::VirtualDisplay::Get().ok()) << "Xvfb did not start";
    ASSERT_TRUE(m_dir.ok());
    // PlayerRun opens its stderr file in this directory and does not create the directory itself.
    fs::create_directory(Tmp());
    m_green = player_test::SolidJpeg(m_dir.path(), "green", kGreen);
    m_blue = player_test::SolidJpeg(m_dir.path(), "blue", kBlue);
    ASSERT_FALSE(m_green.empty() || m_blue.empty());
    // The default for cases that do not listen to the sound; a case may replace it before it
    // builds its PlayerRun.
    setenv("BRONTAVEL_AUDIO_SINK", "fakesink", 1);
  }
  void TearDown() override {
    // The environment belongs to the whole test program, so a sink or viewer left set would reach
    // the players of later cases.
    unsetenv("BRONTAVEL_AUDIO_SINK");
    unsetenv("BRONTAVEL_VIEWER");
  }
  fs::path Tmp() const { return m_dir.path() / "tmp"; }
  std::string Pack(const std::string& manifest) {
    std::string output;
    std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
    EXPECT_FALSE(film.empty()) << output;
    return film;
  }
  // Looks for run directories only after WaitExit, when the player has had its chance to remove
  // them.
  void EscapeAndExpectCleanExit(PlayerRun& run) {
    player_test::Xdotool("key Escape");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
    EXPECT_TRUE(run.RunDirectories().empty());
  }

  // Outlives the PlayerRun of a case, which is a local of the test body and so kills a leftover
  // player first.
  test_support::ScratchDir m_dir;
  std::string m_green, m_blue;
};

TEST_F(PlayerMediaEndToEnd, SoundOfAnItemReachesTheAudioSink) {
  WriteTone(m_dir.path() / "tone.wav");
  fs::path heard = m_dir.path() / "heard.wav";
  // Replaces the fakesink of SetUp with a pipeline that encodes what it is given into a file the
  // test can measure.
  setenv("BRONTAVEL_AUDIO_SINK", ("wavenc ! filesink location=" + heard.string()).c_str(), 1);
  std::string tone = (m_dir.path() / "tone.wav").string();
  std::string film = Pack(
      "{\"advance\": \"manual\", \"items\": [{\"kind\": \"picture\", "
      "\"file\": \"" +
      m_green + "\", \"sound\": \"" + tone + "\", \"steps\": 2}]}");
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  // exists() goes first because file_size() throws on a missing file. More than 8000 bytes cannot
  // be a WAV header alone, so samples must have arrived.
  EXPECT_TRUE(WaitFor([&] { return fs::exists(heard) && fs::file_size(heard) > 8000; }, 8000))
      << run.Stderr();
  EscapeAndExpectCleanExit(run);
}

// The clip is a one-second test pattern and the poster plain blue, so blue at the centre tells the
// poster from the clip. The film advances by hand, hence the Next key before the second item is
// awaited.
TEST_F(PlayerMediaEndToEnd, ClipPlaysThenShowsItsPosterAndTheFilmGoesOn) {
  REQUIRE_TOOL("ffmpeg");
  fs::path clip = m_dir.path() / "clip.avi";
  ASSERT_EQ(test_support::RunCommand("ffmpeg -loglevel error -f lavfi -i "
                                     "testsrc=size=320x240:rate=10 -t 1 -c:v mjpeg '" +
                                     clip.string() + "'"),
            0);
  std::string film = Pack(
      "{\"advance\": \"manual\", \"loop\": false, \"items\": ["
      "{\"kind\": \"video\", \"file\": \"" +
      clip.string() + "\", \"poster\": \"" + m_blue +
      "\"},"
      "{\"kind\": \"picture\", \"file\": \"" +
      m_green + "\", \"steps\": 2}]}");
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kBlue); }, 8000)) << run.Stderr();
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(2)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  EscapeAndExpectCleanExit(run);
}

// Proves an absence, so it first makes the keys' effect possible: the picture is zoomed until it
// spills off the stage, then the clip takes over and its settled look is the reference for what
// follows the keys.
TEST_F(PlayerMediaEndToEnd, ZoomAndPanKeysDoNothingOnAVideoItem) {
  REQUIRE_TOOL("ffmpeg");
  fs::path clip = m_dir.path() / "clip.avi";
  ASSERT_EQ(test_support::RunCommand("ffmpeg -loglevel error -f lavfi -i "
                                     "color=c=white:size=160x120:rate=10 -t 0.5 -c:v mjpeg '" +
                                     clip.string() + "'"),
            0);
  // A picture larger than the screen, zoomed in before a clip that claims to be as large: keys
  // that reached the picture view would pan the zoomed picture onto the screen.
  std::string big = MakeTestJpeg(m_dir.path(), "big", 1280, 960, 90, [](int, int) {
    return std::array<uint8_t, 3>{30, 200, 40};
  });
  ASSERT_FALSE(big.empty());
  std::string film = Pack(
      "{\"advance\": \"manual\", \"loop\": false, \"items\": ["
      "{\"kind\": \"picture\", \"file\": \"" +
      big +
      "\", \"steps\": 2},"
      "{\"kind\": \"video\", \"file\": \"" +
      clip.string() + "\", \"width\": 1280, \"height\": 960}]}");
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  // The stage is 800 pixels wide on a 1024 pixel screen, so it begins at x = (1024 - 800) / 2 =
  // 112. A pixel at x = 30 lies in the black margin and turns green only when the picture reaches
  // past the stage.
  auto edge = [] { return player_test::PixelAt(30, 300); };
  player_test::Xdotool("key KP_Add");
  ASSERT_TRUE(WaitFor([&] { return Near(edge(), kGreen); }, 3000)) << "zoom in";
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(2)) << run.Stderr();
  // The clip's last frame stays on the stage once it has played.
  ASSERT_TRUE(WaitFor([&] { return Near(StageCentre(), kWhite) && Near(edge(), kBlack, 4); }, 8000))
      << run.Stderr();
  player_test::Xdotool("key Right key Down key KP_Add key Left key KP_Subtract key Up");
  // Polls for 800 ms for a change in either pixel and passes when none is seen. A failed screen
  // read is near no colour, so it counts as a change and fails the test instead of hiding one.
  EXPECT_FALSE(
      WaitFor([&] { return !Near(StageCentre(), kWhite) || !Near(edge(), kBlack, 4); }, 800));
  EXPECT_FALSE(run.Exited());
  EscapeAndExpectCleanExit(run);
}

// No key is sent: the film has to move on by itself once the viewer script has ended, and
// WaitShown(2) is the proof.
TEST_F(PlayerMediaEndToEnd, PresentationRunsTheViewerAndTheFilmGoesOnWhenItEnds) {
  fs::path seen = m_dir.path() / "viewer-saw.txt";
  fs::path viewer = m_dir.path() / "viewer.sh";
  // The script writes each argument on a line of its own, then lingers 0.3 s. The temporary stream
  // closes at the end of the statement, so the script is complete before it is run.
  std::ofstream(viewer) << "#!/bin/sh\nprintf '%s\\n' \"$@\" > '" << seen.string()
                        << "'\nsleep 0.3\n";
  fs::permissions(viewer, fs::perms::owner_all);
  setenv("BRONTAVEL_VIEWER", (viewer.string() + " --show").c_str(), 1);
  // Filler bytes will do, since the script only notes the path and never opens the deck.
  std::ofstream(m_dir.path() / "deck.ppt") << std::string(5000, 'd');
  std::string film = Pack(
      "{\"loop\": false, \"items\": ["
      "{\"kind\": \"presentation\", \"file\": \"" +
      (m_dir.path() / "deck.ppt").string() +
      "\", \"width\": 800, "
      "\"height\": 600, \"duration\": 0},"
      "{\"kind\": \"picture\", \"file\": \"" +
      m_green + "\", \"steps\": 2, \"duration\": 30}]}");
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(2)) << run.Stderr();
  // Read only after the second item is on, when the script has long written its lines. If it never
  // ran, both strings stay empty and the checks below fail.
  std::ifstream in(seen);
  std::string flag, path;
  std::getline(in, flag);
  std::getline(in, path);
  EXPECT_EQ(flag, "--show");
  // Compares the extension alone, as the path handed to the viewer need not be that of the
  // original deck.
  EXPECT_EQ(fs::path(path).extension(), ".ppt") << path;
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  EscapeAndExpectCleanExit(run);
}

}  // namespace
