// The audio devices on MCI. A wave file played through the waveaudio device reaches the sound
// output sample for sample, and its mode goes from playing to stopped at its end; that part runs
// in a child copy of this program whose sound output is a file (the output of a process is chosen
// when it starts). Files that cannot play fail as on every platform; the sequencer and CD audio
// are tried as far as the machine has a MIDI output and a CD drive.
#include <windows.h>

#include <mmsystem.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio_device.h"
#include "platform/cd_drive.h"
#include "platform/windows/mci_device.h"
#include "tests/media/sound_media.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace {

using platform::AudioMode;
using platform::AudioStream;
using platform::OpenAudioFile;

constexpr const char* kChildWaveVariable = "BRONTAVEL_TEST_MCI_WAVE";

// Asks the mode until it is no longer `mode` or ten seconds have passed; returns the last mode.
AudioMode WaitWhile(AudioStream& stream, AudioMode mode) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
  AudioMode now = mode;
  while (now == mode && std::chrono::steady_clock::now() < deadline) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    if (stream.Mode(&now) != platform::kAudioOk) return AudioMode::kNotReady;
  }
  return now;
}

AudioMode ModeOf(AudioStream& stream) {
  AudioMode mode = AudioMode::kNotReady;
  EXPECT_EQ(stream.Mode(&mode), platform::kAudioOk);
  return mode;
}

// Wine's names for paths between Windows and the host; empty when this is no Wine.
std::string HostPath(const std::filesystem::path& path) {
  using ToHost = char*(CDECL*)(const WCHAR*);
  const auto toHost = reinterpret_cast<ToHost>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_unix_file_name")));
  char* host = toHost ? toHost(path.wstring().c_str()) : nullptr;
  if (!host) return {};
  std::string result = host;
  HeapFree(GetProcessHeap(), 0, host);
  return result;
}

std::filesystem::path WindowsPath(const std::string& hostPath) {
  using ToWindows = WCHAR*(CDECL*)(const char*);
  const auto toWindows = reinterpret_cast<ToWindows>(reinterpret_cast<void*>(
      GetProcAddress(GetModuleHandleA("kernel32.dll"), "wine_get_dos_file_name")));
  WCHAR* name = toWindows ? toWindows(hostPath.c_str()) : nullptr;
  if (!name) return {};
  std::filesystem::path result = name;
  HeapFree(GetProcessHeap(), 0, name);
  return result;
}

// The child's part, run only when the hearing test below starts this program again: it plays
// the wave twice to its end, then once more and stops it on the way.
TEST(AudioDeviceWindowsChild, DISABLED_PlaysTheWaveOfItsParent) {
  const char* hostWave = std::getenv(kChildWaveVariable);
  ASSERT_NE(hostWave, nullptr);
  const std::string path = WindowsPath(hostWave).string();
  std::unique_ptr<AudioStream> stream;
  ASSERT_EQ(OpenAudioFile(path, platform::AudioFileType::kWave, &stream), platform::kAudioOk)
      << path;
  ASSERT_EQ(stream->SeekToStart(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kStopped);

  ASSERT_EQ(stream->Play(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kPlaying);
  EXPECT_EQ(WaitWhile(*stream, AudioMode::kPlaying), AudioMode::kStopped);

  // At its end: from the start again.
  ASSERT_EQ(stream->PlayFromStart(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kPlaying);
  EXPECT_EQ(WaitWhile(*stream, AudioMode::kPlaying), AudioMode::kStopped);

  ASSERT_EQ(stream->SeekToStart(), platform::kAudioOk);
  ASSERT_EQ(stream->Play(), platform::kAudioOk);
  EXPECT_EQ(stream->Stop(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kStopped);
  EXPECT_EQ(stream->SeekToStart(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kStopped);
}

TEST(AudioDeviceWindows, AWaveReachesTheSoundOutputSampleForSample) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  // The path reaches MCI as it stands, spaces and all.
  std::filesystem::create_directory(dir.path() / "sound files");
  const std::string wav = dir / "sound files/a tone (1).wav";
  const std::vector<unsigned char> wave = SineWave(1500);
  test_support::WriteBytes(wav, wave);
  const std::vector<unsigned char> samples(wave.begin() + 44, wave.end());

  const std::string home = HostPath(dir.path());
  const char* wine = std::getenv("WINELOADER");
  if (home.empty() || !wine) GTEST_SKIP() << "not under Wine: no sound output to read back";
  // The sound output of a Wine process is chosen when it starts: a child of its own, whose ALSA
  // default output is a file (and not a sound server), plays the wave.
  test_support::WriteText(dir / ".asoundrc",
                          "pcm.!default { type file; slave.pcm \"null\"; file \"" + home +
                              "/heard.raw\"; format \"raw\"; truncate false }\n");
  char self[MAX_PATH];
  ASSERT_NE(GetModuleFileNameA(nullptr, self, sizeof self), 0u);
  // The command in a script: its host paths go to the shell as they stand.
  test_support::WriteText(dir / "child.sh", "HOME='" + home + "' PULSE_SERVER='unix:" + home +
                                                "/none' " + kChildWaveVariable + "='" +
                                                HostPath(wav) + "' exec '" + wine + "' '" +
                                                HostPath(self) +
                                                "' --gtest_also_run_disabled_tests"
                                                " --gtest_filter=AudioDeviceWindowsChild.*\n");
  std::string output;
  ASSERT_EQ(test_support::RunCommand("sh " + (dir / "child.sh"), &output), 0) << output;

  // One file for each time the output was opened, that is for each play: twice the whole wave,
  // then its start up to the stop.
  const std::vector<unsigned char> first = test_support::ReadBytes(dir / "heard.raw");
  const std::vector<unsigned char> again = test_support::ReadBytes(dir / "heard.raw.0001");
  const std::vector<unsigned char> cut = test_support::ReadBytes(dir / "heard.raw.0002");
  EXPECT_TRUE(first == samples);
  EXPECT_TRUE(again == samples);
  ASSERT_LE(cut.size(), samples.size());
  EXPECT_TRUE(std::equal(cut.begin(), cut.end(), samples.begin()));
  EXPECT_FALSE(std::filesystem::exists(dir / "heard.raw.0003"));
}

TEST(AudioDeviceWindows, FilesThatCannotPlayFailAsOnEveryPlatform) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  test_support::WriteBytes(dir / "empty.wav", {});
  test_support::WriteText(dir / "text.wav", "this is not a sound at all, only words\n");
  std::vector<unsigned char> cut = SineWave(100);
  cut.resize(30);
  test_support::WriteBytes(dir / "cut.wav", cut);
  test_support::WriteBytes(dir / "wave.mid", SineWave(100));
  test_support::WriteText(dir / "text.mid", "MThd but nothing after it");
  using platform::AudioFileType;
  struct Case {
    std::string path;
    AudioFileType type;
    int result;
  };
  const Case cases[] = {
      {dir / "missing.wav", AudioFileType::kWave, platform::kAudioCannotOpenFile},
      {"", AudioFileType::kWave, platform::kAudioCannotOpenFile},
      {dir / "missing.mid", AudioFileType::kMidi, platform::kAudioCannotOpenFile},
      {dir / "empty.wav", AudioFileType::kWave, platform::kAudioBadFormat},
      {dir / "text.wav", AudioFileType::kWave, platform::kAudioBadFormat},
      {dir / "cut.wav", AudioFileType::kWave, platform::kAudioBadFormat},
      {dir / "wave.mid", AudioFileType::kMidi, platform::kAudioBadFormat},
      {dir / "text.mid", AudioFileType::kMidi, platform::kAudioBadFormat},
  };
  for (const Case& c : cases) {
    std::unique_ptr<AudioStream> stream;
    EXPECT_EQ(OpenAudioFile(c.path, c.type, &stream), c.result) << c.path;
    EXPECT_EQ(stream, nullptr) << c.path;
  }
}

// What a synthesizer makes of the notes is not heard here: only the sequencer's modes.
TEST(AudioDeviceWindows, AMidiFilePlaysOnTheSequencerToItsEnd) {
  test_support::ScratchDir dir;
  ASSERT_TRUE(dir.ok());
  const std::string mid = dir / "a few notes.mid";
  test_support::WriteBytes(mid, FewNotes());
  std::unique_ptr<AudioStream> stream;
  const int opened = OpenAudioFile(mid, platform::AudioFileType::kMidi, &stream);
  if (midiOutGetNumDevs() == 0) {
    EXPECT_EQ(opened, platform::kAudioNoDevice);
    GTEST_SKIP() << "no MIDI output: midiOutGetNumDevs() is 0 (Wine sends MIDI to the ALSA "
                    "sequencer, and this machine has no /dev/snd/seq); Wine's sequencer then "
                    "stays playing at position 0, so the open refuses and no MIDI file plays";
  }
  ASSERT_EQ(opened, platform::kAudioOk);
  ASSERT_EQ(stream->SeekToStart(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kStopped);
  ASSERT_EQ(stream->Play(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kPlaying);
  EXPECT_EQ(WaitWhile(*stream, AudioMode::kPlaying), AudioMode::kStopped);
  // Played to its end, it plays again from its start.
  ASSERT_EQ(stream->PlayFromStart(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kPlaying);
  EXPECT_EQ(stream->Stop(), platform::kAudioOk);
  EXPECT_EQ(ModeOf(*stream), AudioMode::kStopped);
}

TEST(CdDriveWindows, OnlyCdDrivesOpenAndADriveWithoutADiscSaysSo) {
  const std::vector<std::string> drives = platform::ListCdDevices();
  // Not a CD drive letter: B:, C:, a letter no CD drive has, indexes off the alphabet.
  std::vector<int> notDrives = {1, 2, -1, 26, 1000};
  for (char letter = 'Z'; letter >= 'D'; --letter) {
    if (std::find(drives.begin(), drives.end(), std::string{letter, ':'}) == drives.end()) {
      notDrives.push_back(letter - 'A');
      break;
    }
  }
  for (int index : notDrives) {
    std::unique_ptr<platform::CdDrive> drive;
    EXPECT_EQ(platform::OpenCdDrive(index, &drive), platform::kAudioNoDevice) << index;
    EXPECT_EQ(drive, nullptr) << index;
  }
  std::unique_ptr<platform::CdDrive> drive;
  const int opened = platform::OpenCdDrive(0, &drive);
  if (drives.empty()) {
    EXPECT_EQ(opened, platform::kAudioNoDevice);
    GTEST_SKIP() << "no CD drive: GetDriveTypeA reports DRIVE_CDROM for no letter from D to Z "
                    "(this Wine prefix maps no CD-ROM drive), so no CD track can play";
  }
  ASSERT_EQ(opened, platform::kAudioOk);
  std::unique_ptr<platform::CdDrive> byLetter;
  EXPECT_EQ(platform::OpenCdDrive(drives[0][0] - 'A', &byLetter), platform::kAudioOk);
  int tracks = 0;
  const int read = drive->TrackCount(&tracks);
  AudioMode mode = AudioMode::kNotReady;
  EXPECT_EQ(drive->Mode(&mode), platform::kAudioOk);
  if (read == platform::kAudioNoDisc) {
    EXPECT_TRUE(mode == AudioMode::kNotReady || mode == AudioMode::kOpen);
    GTEST_SKIP() << "no audio disc in " << drives[0] << ", so no CD track can play";
  }
  ASSERT_EQ(read, platform::kAudioOk);
  ASSERT_GT(tracks, 0);
  ASSERT_EQ(drive->PlayFrom(1), platform::kAudioOk);
  EXPECT_EQ(drive->Mode(&mode), platform::kAudioOk);
  EXPECT_EQ(mode, AudioMode::kPlaying);
  uint32_t position = 0;
  EXPECT_EQ(drive->Position(&position), platform::kAudioOk);
  EXPECT_EQ(position & 0xFF, 1u);
  EXPECT_EQ(drive->PlayFrom(uint32_t(tracks + 1)), platform::kAudioBadTrack);
  EXPECT_EQ(drive->Stop(), platform::kAudioOk);
  EXPECT_EQ(drive->SeekTo(1), platform::kAudioOk);
  EXPECT_EQ(drive->Mode(&mode), platform::kAudioOk);
  EXPECT_EQ(mode, AudioMode::kStopped);
}

// What a failed command of the CD drive leaves in the debugger output.
TEST(CdDriveWindows, FailuresAreWrittenInTheSystemsWordsOrAsUnknown) {
  char system[256];
  ASSERT_TRUE(mciGetErrorStringA(MCIERR_DEVICE_NOT_READY, system, sizeof system));
  EXPECT_EQ(platform::MciErrorText(MCIERR_DEVICE_NOT_READY), system);
  EXPECT_EQ(platform::MciErrorText(12345), "Unknown m_Error!");
}

}  // namespace
