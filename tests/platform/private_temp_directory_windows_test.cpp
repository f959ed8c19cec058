// The run directory on Windows: made new in the user's temporary folder, named for its process,
// removed whole; what runs killed outright left behind is cleared, and nothing else.
#include <gtest/gtest.h>
#include <process.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/module_path.h"
#include "platform/private_temp_directory.h"
#include "platform/process_spawn.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

constexpr const char* kAbandonVariable = "BRONTAVEL_ABANDON_RUN_DIRECTORIES";
constexpr int kAbandoned = 6;

// Run as the child of the clearing test (the variable names a file), this program makes run
// directories, writes their paths and ends at once, as a run killed outright leaves them.
[[maybe_unused]] const bool kRanAsAbandoningChild = [] {
  const char* out = std::getenv(kAbandonVariable);
  if (out == nullptr || *out == '\0') return false;
  std::FILE* file = std::fopen(out, "wb");
  for (int i = 0; file && i < kAbandoned; ++i) {
    auto* dir = new platform::PrivateTempDirectory;  // never removed
    if (dir->Create()) std::fprintf(file, "%s\n", dir->Path().c_str());
  }
  if (file) std::fclose(file);
  std::_Exit(0);
  return true;
}();

std::string ReadText(const fs::path& path) {
  std::vector<unsigned char> bytes = test_support::ReadBytes(path.string());
  return std::string(bytes.begin(), bytes.end());
}

// Runs the test with the temporary folder in a scratch directory.
class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    const char* old = std::getenv("TMP");
    if (old) m_old = old;
    ASSERT_EQ(_putenv_s("TMP", m_dir.path().string().c_str()), 0);
  }
  void TearDown() override { _putenv_s("TMP", m_old.c_str()); }
  // The directories a killed run left, and the id of its process, now gone.
  std::vector<fs::path> KilledRun(long* pid) {
    const std::string list = (m_dir.path() / "abandoned.txt").string();
    _putenv_s(kAbandonVariable, list.c_str());
    platform::ChildProcess child;
    const int started = platform::SpawnProcess({platform::GetModuleFileName()}, &child);
    _putenv_s(kAbandonVariable, "");
    std::vector<fs::path> dirs;
    if (!started) return dirs;
    *pid = child.pid;
    platform::WaitForProcess(&child);
    std::ifstream lines(list);
    std::string line;
    while (std::getline(lines, line)) dirs.push_back(fs::path(line.substr(0, line.size() - 1)));
    return dirs;
  }

  test_support::ScratchDir m_dir;
  std::string m_old;
};

TEST_F(TempRoot, RunDirectoryNamesItsProcessAndGoesWithEverythingInIt) {
  platform::PrivateTempDirectory dir;
  ASSERT_TRUE(dir.Create());
  const std::string path = dir.Path();
  ASSERT_EQ(path.back(), '\\');
  const fs::path folder = fs::path(path.substr(0, path.size() - 1));
  EXPECT_TRUE(fs::equivalent(folder.parent_path(), m_dir.path()));
  const std::string name = folder.filename().string();
  EXPECT_EQ(name.rfind("brontavel-", 0), 0u) << name;

  long pid = 0;
  std::ifstream(folder / "owner") >> pid;
  EXPECT_EQ(pid, static_cast<long>(_getpid()));
  std::ofstream(folder / "Film.flm") << "film";
  std::ofstream(folder / "locked.wav") << "sound";
  fs::permissions(folder / "locked.wav", fs::perms::owner_write, fs::perm_options::remove);
  // A live run's directory is never taken for an abandoned one.
  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 0);
  EXPECT_TRUE(fs::exists(folder / "Film.flm"));
  dir.Remove();
  EXPECT_FALSE(fs::exists(folder));
  EXPECT_TRUE(dir.Path().empty());
}

TEST_F(TempRoot, OnlyDirectoriesOfGoneRunsAreRemoved) {
  long deadPid = 0;
  std::vector<fs::path> left = KilledRun(&deadPid);
  ASSERT_EQ(left.size(), static_cast<std::size_t>(kAbandoned));
  const std::string dead = ReadText(left[0] / "owner");
  ASSERT_EQ(dead.rfind(std::to_string(deadPid) + " ", 0), 0u) << dead;
  for (const fs::path& dir : left) std::ofstream(dir / "123.wav") << "sound";
  const std::string prefix =
      left[0].filename().string().substr(0, left[0].filename().string().size() - 6);
  // Kept: a running process (this one), a directory others may enter, no owner file, an owner
  // file in another form, a folder inside, a name that is not the run's, this process's id with
  // another start time.
  platform::PrivateTempDirectory live;
  ASSERT_TRUE(live.Create());
  const fs::path& gone = left[0];
  const fs::path open = m_dir.path() / (prefix + "OPENED");
  fs::create_directory(open);
  std::ofstream(open / "owner", std::ios::binary) << dead;
  const fs::path& noOwner = left[1];
  fs::remove(noOwner / "owner");
  const fs::path& otherForm = left[2];
  std::ofstream(otherForm / "owner", std::ios::binary) << dead.substr(0, dead.size() - 1);
  const fs::path& folderInside = left[3];
  fs::create_directory(folderInside / "sub");
  const fs::path otherName = m_dir.path() / (prefix + "LONGER7");
  fs::rename(left[4], otherName);
  const fs::path& reused = left[5];
  std::ofstream(reused / "owner", std::ios::binary) << std::to_string(_getpid()) << " 1\n";

  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 1);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(fs::path(live.Path()) / "owner"));
  EXPECT_TRUE(fs::exists(open / "owner"));
  EXPECT_TRUE(fs::exists(noOwner / "123.wav"));
  EXPECT_TRUE(fs::exists(otherForm / "123.wav"));
  EXPECT_TRUE(fs::exists(folderInside / "sub"));
  EXPECT_TRUE(fs::exists(otherName / "123.wav"));
  EXPECT_TRUE(fs::exists(reused / "123.wav"));
}

}  // namespace
