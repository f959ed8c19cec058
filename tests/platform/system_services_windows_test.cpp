// The small system services: the program's own path, whole pages, file attributes, CD drive
// letters.
#include <gtest/gtest.h>

#include <cctype>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/cd_drive_letters.h"
#include "platform/file_attributes.h"
#include "platform/module_path.h"
#include "platform/page_memory.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

TEST(SystemServices, TheProgramsOwnFile) {
  const std::string path = platform::GetModuleFileName();
  ASSERT_GT(path.size(), 3u);
  std::string name = fs::path(path).filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(name, "tests_platform.exe");
  EXPECT_TRUE(fs::path(path).is_absolute()) << path;
  EXPECT_TRUE(platform::FileAttributesReadable(path.c_str()));
}

TEST(SystemServices, PagesArriveZeroedAndWritable) {
  const std::size_t bytes = 3 * platform::kHugePageBytes + 4096;
  auto* pages = static_cast<unsigned char*>(platform::MapPages(bytes));
  ASSERT_NE(pages, nullptr);
  platform::AdviseHugePages(pages + platform::kHugePageBytes, platform::kHugePageBytes);
  std::size_t nonZero = 0;
  for (std::size_t i = 0; i < bytes; i += 512) nonZero += pages[i] != 0;
  EXPECT_EQ(nonZero, 0u);
  pages[0] = 1;
  pages[bytes - 1] = 2;
  EXPECT_EQ(pages[bytes - 1], 2);
  platform::UnmapPages(pages, bytes);
}

TEST(SystemServices, AReadOnlyFileBecomesWritable) {
  test_support::ScratchDir dir;
  const std::string file = dir / "left.wav";
  std::ofstream(file) << "sound";
  // The C runtime's read-only mode is the file's read-only attribute.
  fs::permissions(file, fs::perms::owner_write | fs::perms::group_write | fs::perms::others_write,
                  fs::perm_options::remove);
  auto writable = [&] {
    return (fs::status(file).permissions() & fs::perms::owner_write) != fs::perms::none;
  };
  ASSERT_FALSE(writable());
  EXPECT_TRUE(platform::FileAttributesReadable(file.c_str()));
  EXPECT_TRUE(platform::SetNormalFileAttributes(file.c_str()));
  EXPECT_TRUE(writable());
  EXPECT_TRUE(platform::SetNormalFileAttributes(file.c_str()));  // already writable
  EXPECT_TRUE(platform::FileAttributesReadable(dir.path().string().c_str()));
  const std::string missing = dir / "missing.wav";
  EXPECT_FALSE(platform::FileAttributesReadable(missing.c_str()));
  EXPECT_FALSE(platform::SetNormalFileAttributes(missing.c_str()));
}

TEST(SystemServices, OnlyTheRootOfACdDriveNamesOne) {
  // C: is the system's fixed disk, here and under Wine; a CD drive exists only where one is set
  // up, so the letters of CD drives are seen only there.
  for (const char* root :
       {static_cast<const char*>(nullptr), "", "E", "E;\\", "1:\\", "::", "C:\\", "c:"}) {
    EXPECT_FALSE(platform::IsCdromDriveRoot(root)) << (root ? root : "null");
  }
}

}  // namespace
