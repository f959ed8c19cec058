/*
 * Checks how a run's temporary directory is made, removed and, once its process is gone, cleared
 * by a later sweep. The fixture redirects TMPDIR before a test body runs, so creation and sweep
 * both work inside a fresh scratch directory and the sweep's return value can be compared exactly.
 * The sweep test plants one directory that qualifies beside others that each miss a condition. The
 * last test needs no directory: it feeds owner text straight to the parser.
 */
#include "platform/private_temp_directory.h"

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Runs the test with TMPDIR pointing into a scratch directory.
class TempRoot : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    const char* old = std::getenv("TMPDIR");
    // Copied at once, because the setenv below may invalidate the pointer getenv returned.
    if (old) m_old = old;
    setenv("TMPDIR", m_dir.path().c_str(), 1);
  }
  void TearDown() override {
    // An empty string stands for "was not set", so a TMPDIR that was set but empty also ends up
    // unset.
    if (m_old.empty()) {
      unsetenv("TMPDIR");
    } else {
      setenv("TMPDIR", m_old.c_str(), 1);
    }
  }
  std::string Name(const std::string& suffix) const {
    return "brontavel-" + std::to_string(getuid()) + "-" + suffix;
  }
  // A directory as a run leaves it: mode 0700, an owner file, a file unpacked.
  fs::path Leftover(const std::string& suffix, const std::string& owner, mode_t mode = 0700) {
    fs::path path = m_dir.path() / Name(suffix);
    fs::create_directory(path);
    std::ofstream(path / "owner") << owner;
    std::ofstream(path / "123.wav") << "sound";
    // The mode is set explicitly because create_directory's result depends on the umask; with 0755
    // the leftover differs from a removable one in its mode alone.
    chmod(path.c_str(), mode);
    return path;
  }
  static long DeadPid() {
    pid_t child = fork();
    // _exit ends the child without running the exit handlers or flushing the stdio buffers it
    // inherited from the test program.
    if (child == 0) _exit(0);
    // Until it is waited for, an exited child stays a zombie and its id still counts as existing;
    // reaping it makes the id truly gone.
    waitpid(child, nullptr, 0);
    return child;
  }

  test_support::ScratchDir m_dir;
  std::string m_old;
};

TEST_F(TempRoot, RunDirectoryIsPrivateNamesItsProcessAndGoesWithEverythingInIt) {
  platform::PrivateTempDirectory dir;
  ASSERT_TRUE(dir.Create());
  ASSERT_EQ(dir.Path().back(), '/');
  // A copy, since Remove() empties Path() and the later existence check still needs the name.
  fs::path path = dir.Path();
  struct stat info;
  ASSERT_EQ(stat(path.c_str(), &info), 0);
  // The mask drops the file type bits but keeps setuid, setgid and sticky, so any of those would
  // fail the comparison too.
  EXPECT_EQ(info.st_mode & 07777, 0700u);
  EXPECT_EQ(info.st_uid, getuid());
  std::ifstream owner(path / "owner");
  long pid = 0;
  owner >> pid;
  EXPECT_EQ(pid, getpid());
  std::ofstream(path / "Film.flm") << "film";
  // A live run's directory is never taken for an abandoned one.
  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 0);
  dir.Remove();
  EXPECT_FALSE(fs::exists(path));
  EXPECT_TRUE(dir.Path().empty());
}

TEST_F(TempRoot, OnlyDirectoriesOfGoneRunsAreRemoved) {
  std::string dead = std::to_string(DeadPid()) + " 1\n";
  fs::path gone = Leftover("AAAAAA", dead);
  // Kept: a running process (this one), a directory others can enter, no owner file, a name
  // that is not ours, a link in place of a directory.
  platform::PrivateTempDirectory live;
  ASSERT_TRUE(live.Create());
  fs::path open = Leftover("BBBBBB", dead, 0755);
  fs::path noOwner = m_dir.path() / Name("CCCCCC");
  fs::create_directory(noOwner);
  chmod(noOwner.c_str(), 0700);
  fs::path otherName = m_dir.path() / "brontavel-other";
  fs::create_directory(otherName);
  std::ofstream(otherName / "owner") << dead;
  fs::path target = m_dir.path() / "elsewhere";
  fs::create_directory(target);
  std::ofstream(target / "owner") << dead;
  std::ofstream(target / "123.wav") << "sound";
  // The target has a dead owner and mode 0700, so following the link would meet a directory that
  // looks abandoned.
  chmod(target.c_str(), 0700);
  fs::path link = m_dir.path() / Name("EEEEEE");
  fs::create_directory_symlink(target, link);
  // A reused process id: the start time does not match.
  fs::path reused = Leftover("FFFFFF", std::to_string(getpid()) + " 1\n");

  // The single removal is the leftover "AAAAAA"; the checks below show which directory was counted
  // and that the kept ones still have their contents.
  EXPECT_EQ(platform::RemoveAbandonedTempDirectories(), 1);
  EXPECT_FALSE(fs::exists(gone));
  EXPECT_TRUE(fs::exists(fs::path(live.Path()) / "owner"));
  EXPECT_TRUE(fs::exists(open / "123.wav"));
  EXPECT_TRUE(fs::exists(noOwner));
  EXPECT_TRUE(fs::exists(otherName / "owner"));
  EXPECT_TRUE(fs::exists(target / "123.wav"));
  EXPECT_TRUE(fs::is_symlink(link));
  EXPECT_TRUE(fs::exists(reused / "123.wav"));
  chmod(open.c_str(), 0700);
}

TEST(TempDirectoryOwner, OnlyTheFormARunWritesIsRead) {
  platform::TempDirectoryOwner owner;
  const std::string good = "4242 1234567\n";
  ASSERT_TRUE(platform::ParseTempDirectoryOwner(good.data(), good.size(), &owner));
  EXPECT_EQ(owner.pid, 4242);
  EXPECT_EQ(owner.startTime, "1234567");
  // Each entry breaks one detail of "pid, one space, start time, newline": a ten-digit pid and a
  // 21-digit start time are refused for length, and the last entry gives its size of 6 so that the
  // text after the embedded null is kept.
  const std::vector<std::string> bad = {"",
                                        "4242",
                                        "4242 ",
                                        "4242 \n",
                                        " 4242 1\n",
                                        "4242  1\n",
                                        "4242 1",
                                        "4242 1\n\n",
                                        "0 1\n",
                                        "-1 1\n",
                                        "+4 1\n",
                                        "4242 1x\n",
                                        "1234567890 1\n",
                                        "1 123456789012345678901\n",
                                        std::string("42\0 1\n", 6)};
  for (const std::string& text : bad) {
    EXPECT_FALSE(platform::ParseTempDirectoryOwner(text.data(), text.size(), &owner)) << text;
  }
}

}  // namespace
