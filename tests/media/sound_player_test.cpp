// The sound player on real GStreamer pipelines: waves and MIDI files played to a file sink, their
// end found by timer 911 and rewound; the extension test; files that cannot play; and the CD logic
// on a drive of the test's own (the machine has no disc).
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>

#include "media/cd_audio_device.h"
#include "media/cd_track_name.h"
#include "media/report_mci_error.h"
#include "media/sound_file_device.h"
#include "media/sound_player.h"
#include "platform/audio_device.h"
#include "platform/clock.h"
#include "platform/message_queue.h"
#include "tests/media/sound_media.h"
#include "tests/support/environment.h"
#include "tests/support/scratch_dir.h"

namespace {

struct Window : platform::MessageTarget {
  intptr_t HandleMessage(uint32_t, uintptr_t, intptr_t) override { return 0; }
};

class SoundPlayerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    output = dir.path().string();
    // One file of raw samples per buffer: a rewind flushes the sink, which would empty a single
    // file written from its start.
    test_support::SetEnv("BRONTAVEL_AUDIO_SINK",
                         ("audioconvert ! audio/x-raw,format=S16LE ! multifilesink location=" +
                          output + "/heard-%05d.raw"));
  }
  void TearDown() override { test_support::UnsetEnv("BRONTAVEL_AUDIO_SINK"); }

  // Runs the window thread's messages until the condition holds or ten seconds have passed.
  bool RunUntil(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!done()) {
      if (std::chrono::steady_clock::now() > deadline) return false;
      if (!queue.DispatchOnePending()) std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
  }
  bool TimerRuns() { return queue.HasTimer(&window, TIMER_SOUND); }

  test_support::ScratchDir dir;
  std::string output;
  platform::WallClock clock;
  platform::MessageQueue queue{clock};
  Window window;
  MediaWindow owner{&window, &queue, nullptr};
};

TEST_F(SoundPlayerTest, AWavePlaysToItsEndAndIsRewoundAtTheNextTick) {
  const std::string wav = dir / "tone.wav";
  test_support::WriteBytes(wav, SineWave(300));
  SoundPlayer player(owner);
  ASSERT_NE(player.StartSound(wav.c_str()), 0);
  EXPECT_EQ(player.Kind(), SoundKind::Wave);
  EXPECT_TRUE(TimerRuns());
  EXPECT_EQ(player.Wave().GetState(), SoundFileDevice::PlayStarted);
  ASSERT_TRUE(RunUntil([&] { return !TimerRuns(); }));
  // Played once, put back to its start, still open.
  EXPECT_EQ(player.Kind(), SoundKind::Wave);
  EXPECT_TRUE(player.Wave().IsOpen());
  if (kHearsAudioSink) {
    EXPECT_GT(LoudestSample(output), 10000);
  }

  // The same path again: closed and opened anew, so the timer runs again.
  ASSERT_NE(player.StartSound(wav.c_str()), 0);
  EXPECT_TRUE(TimerRuns());
  EXPECT_EQ(player.StopSound(), 1);
  EXPECT_EQ(player.Kind(), SoundKind::None);
  EXPECT_FALSE(TimerRuns());
  EXPECT_FALSE(player.Wave().IsOpen());
  EXPECT_EQ(player.StopSound(), 0);  // nothing open
}

TEST_F(SoundPlayerTest, AMidiFileGivesSamples) {
  const std::string mid = dir / "notes.MID";
  test_support::WriteBytes(mid, FewNotes());
#ifdef _WIN32
  std::unique_ptr<platform::AudioStream> probe;
  if (platform::OpenAudioFile(mid, platform::AudioFileType::kMidi, &probe) ==
      platform::kAudioNoDevice)
    GTEST_SKIP() << "no MIDI output on this system (Wine sends MIDI to the ALSA sequencer, "
                    "which this machine lacks), so no MIDI file plays";
#endif
  SoundPlayer player(owner);
  ASSERT_NE(player.StartSound(mid.c_str()), 0);
  EXPECT_EQ(player.Kind(), SoundKind::Midi);
  ASSERT_TRUE(RunUntil([&] { return !TimerRuns(); }));
  EXPECT_TRUE(player.Midi().IsOpen());
  if (kHearsAudioSink) {
    EXPECT_GT(LoudestSample(output), 1000);
  }
  player.StopSound();
}

TEST_F(SoundPlayerTest, OnlyTheThreeExtensionsStartASoundAndBadFilesStartNone) {
  const std::string wav = dir / "tone.wav";
  test_support::WriteBytes(wav, SineWave(2000));
  test_support::WriteBytes(dir / "empty.wav", {});
  test_support::WriteText(dir / "text.wav", "this is not a sound at all, only words\n");
  test_support::WriteBytes(dir / "wave.mid", SineWave(100));
  std::vector<unsigned char> cut = SineWave(100);
  cut.resize(30);
  test_support::WriteBytes(dir / "cut.wav", cut);
  SoundPlayer player(owner);
  ASSERT_NE(player.StartSound(wav.c_str()), 0);

  // Another extension, no dot, or a dot only in a directory: the wave goes on.
  for (std::string path :
       {dir / "notes.txt", std::string("nodot"), dir / "x.d/tone", dir / "a.wave"}) {
    EXPECT_EQ(player.StartSound(path.c_str()), 0) << path;
    EXPECT_EQ(player.Kind(), SoundKind::Wave) << path;
    EXPECT_TRUE(TimerRuns()) << path;
  }
  // A file that cannot play stops the sound before and leaves nothing running.
  for (std::string path : {dir / "missing.wav", dir / "empty.wav", dir / "text.wav",
                           dir / "cut.wav", dir / "wave.mid"}) {
    ASSERT_NE(player.StartSound(wav.c_str()), 0);
    EXPECT_EQ(player.StartSound(path.c_str()), 0) << path;
    EXPECT_EQ(player.Kind(), SoundKind::None) << path;
    EXPECT_FALSE(TimerRuns()) << path;
  }
}

TEST_F(SoundPlayerTest, ACdTrackOnAMissingDriveLeavesTheKindNone) {
  SoundPlayer player(owner);
  testing::internal::CaptureStderr();
  EXPECT_EQ(player.StartSound("Q:\\Track02.cda"), 0);
  EXPECT_EQ(player.StartSound("B:\\Track02.CDA"), 0);
  const std::string log = testing::internal::GetCapturedStderr();
  EXPECT_EQ(player.Kind(), SoundKind::None);
  EXPECT_FALSE(TimerRuns());
  EXPECT_NE(log.find("The device is not available."), std::string::npos);
}

TEST(TrackFromFileName, ReadsTheDigitsAfterFiveCharacters) {
  struct Case {
    const char* name;
    int track;
  };
  const Case cases[] = {{"Track02.cda", 2}, {"Track17.CDA", 17}, {"abcde9", 9},
                        {"Track.cda", 0},   {"Tr.cda", 0},       {"", 0},
                        {"Track 3x", 3},    {"Track-4", -4}};
  for (const Case& c : cases)
    EXPECT_EQ(TrackFromFileName(c.name, std::strlen(c.name)), c.track) << c.name;
}

// A drive that plays by the test's word: the disc has `tracks` tracks; the test moves it on.
struct TestDrive : platform::CdDrive {
  struct State {
    int tracks = 5;
    platform::AudioMode mode = platform::AudioMode::kStopped;
    uint32_t position = 1;
    int opens = 0, plays = 0, seeks = 0, stops = 0, doors = 0;
    bool doorOpen = false;
  };
  explicit TestDrive(State* s) : s(s) {}
  int TrackCount(int* count) override {
    *count = s->tracks;
    return 0;
  }
  int Mode(platform::AudioMode* mode) override {
    *mode = s->mode;
    return 0;
  }
  int Position(uint32_t* tmsf) override {
    *tmsf = s->position;
    return 0;
  }
  int PlayFrom(uint32_t tmsf) override {
    if (s->mode == platform::AudioMode::kOpen) return platform::kAudioNoDisc;
    if (int(tmsf & 0xFF) > s->tracks || (tmsf & 0xFF) == 0) return platform::kAudioBadTrack;
    ++s->plays;
    s->position = tmsf;
    s->mode = platform::AudioMode::kPlaying;
    return 0;
  }
  int Resume() override {
    ++s->plays;
    s->mode = platform::AudioMode::kPlaying;
    return 0;
  }
  int SeekTo(uint32_t tmsf) override {
    if (s->doorOpen || s->mode == platform::AudioMode::kOpen) return platform::kAudioNoDisc;
    ++s->seeks;
    s->position = tmsf;
    s->mode = platform::AudioMode::kStopped;
    return 0;
  }
  int Stop() override {
    ++s->stops;
    s->mode = platform::AudioMode::kStopped;
    return 0;
  }
  int SetDoor(bool open) override {
    ++s->doors;
    s->doorOpen = open;
    s->mode = open ? platform::AudioMode::kOpen : platform::AudioMode::kStopped;
    return 0;
  }
  State* s;
};

TEST_F(SoundPlayerTest, ACdTrackKeepsItsDeviceAndIsStoppedWhenTheDiscRunsOn) {
  TestDrive::State disc;
  int openedIndex = -1;
  SoundPlayer player(owner);
  player.Cd().SetDriveOpener([&](int index, std::unique_ptr<platform::CdDrive>* out) {
    openedIndex = index;
    ++disc.opens;
    *out = std::make_unique<TestDrive>(&disc);
    return 0;
  });
  ASSERT_EQ(player.StartSound("D:\\Track03.cda"), 1);
  EXPECT_EQ(openedIndex, 3);
  EXPECT_EQ(player.Kind(), SoundKind::CdTrack);
  EXPECT_EQ(disc.position, 3u);
  EXPECT_EQ(player.Cd().GetState(), CdAudioDevice::Playing);
  EXPECT_TRUE(TimerRuns());

  // The same path (any case): no open and no play; the track goes on.
  const int plays = disc.plays;
  ASSERT_EQ(player.StartSound("d:\\TRACK03.CDA"), 1);
  EXPECT_EQ(disc.opens, 1);
  EXPECT_EQ(disc.plays, plays);

  // The disc runs into track 4: the poll stops it and seeks back to track 3.
  disc.position = 4;
  player.OnSoundTimer(TIMER_SOUND);
  EXPECT_EQ(disc.mode, platform::AudioMode::kStopped);
  EXPECT_EQ(disc.position, 3u);
  EXPECT_EQ(player.Cd().GetState(), CdAudioDevice::Stopped);
  EXPECT_TRUE(TimerRuns());  // until StopSound

  // Another track path closes the device and opens it again.
  ASSERT_EQ(player.StartSound("D:\\Track05.cda"), 1);
  EXPECT_EQ(disc.opens, 2);
  EXPECT_EQ(disc.position, 5u);
  // The last track stops by itself at the end of the disc and stays there.
  disc.mode = platform::AudioMode::kStopped;
  EXPECT_EQ(player.Cd().Tick(), 4);
  EXPECT_EQ(player.Cd().GetState(), CdAudioDevice::Stopped);

  // Drive A opens the default drive.
  player.StopSound();
  ASSERT_EQ(player.StartSound("A:\\Track01.cda"), 1);
  EXPECT_EQ(openedIndex, 0);

  // An open tray seen at a poll: the next PlayTrack closes it, re-reads the disc and plays.
  disc.mode = platform::AudioMode::kOpen;
  EXPECT_EQ(player.Cd().Tick(), 3);
  EXPECT_EQ(player.Cd().GetState(), CdAudioDevice::NotReady);
  const int doors = disc.doors;
  EXPECT_EQ(player.Cd().PlayTrack(2), 1);
  EXPECT_EQ(disc.doors, doors + 1);
  EXPECT_FALSE(disc.doorOpen);
  EXPECT_EQ(player.Cd().ListLength(), 5);  // re-read: every track of the disc
  EXPECT_EQ(disc.mode, platform::AudioMode::kPlaying);
  EXPECT_EQ(disc.position, 1u);  // the drive was stopped: track 1
  player.StopSound();
  EXPECT_FALSE(player.Cd().IsOpen());
  EXPECT_EQ(player.Cd().Tick(), 0);  // not open: nothing sent
}

TEST(ReportMciError, WritesTheTextOrUnknown) {
  testing::internal::CaptureStderr();
  ReportMciError(platform::kAudioNoDisc);
  ReportMciError(12345);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "There is no readable disc in the drive.\nUnknown m_Error!\n");
}

}  // namespace
