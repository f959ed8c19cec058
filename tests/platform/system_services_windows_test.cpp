// The small system services: the program's own path, whole pages, file attributes, CD drive
// letters.
#include <windows.h>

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

TEST(SystemServices, TheProgramsOwnFile) {
  const std::string path = platform::GetModuleFileName();
  ASSERT_GT(path.size(), 3u);
  std::string name = std::filesystem::path(path).filename().string();
  for (char& c : name) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  EXPECT_EQ(name, "tests_platform.exe");
  EXPECT_TRUE(std::filesystem::path(path).is_absolute()) << path;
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
  ASSERT_TRUE(SetFileAttributesA(file.c_str(), FILE_ATTRIBUTE_READONLY | FILE_ATTRIBUTE_ARCHIVE));
  EXPECT_TRUE(platform::FileAttributesReadable(file.c_str()));
  EXPECT_TRUE(platform::SetNormalFileAttributes(file.c_str()));
  EXPECT_EQ(GetFileAttributesA(file.c_str()) & FILE_ATTRIBUTE_READONLY, 0u);
  EXPECT_TRUE(std::ofstream(file, std::ios::app) << "more");
  EXPECT_TRUE(platform::SetNormalFileAttributes(file.c_str()));  // already writable
  const std::string missing = dir / "missing.wav";
  EXPECT_FALSE(platform::FileAttributesReadable(missing.c_str()));
  EXPECT_FALSE(platform::SetNormalFileAttributes(missing.c_str()));
}

TEST(SystemServices, CdDriveLettersAreTheSystemsOwn) {
  for (const char* root : {static_cast<const char*>(nullptr), "", "E", "E;\\", "1:\\", "::"})
    EXPECT_FALSE(platform::IsCdromDriveRoot(root)) << (root ? root : "null");
  for (char letter = 'A'; letter <= 'Z'; ++letter) {
    const char root[4] = {letter, ':', '\\', '\0'};
    const bool cd =
        (GetLogicalDrives() & (1u << (letter - 'A'))) != 0 && GetDriveTypeA(root) == DRIVE_CDROM;
    const char lower[3] = {static_cast<char>(letter - 'A' + 'a'), ':', '\0'};
    EXPECT_EQ(platform::IsCdromDriveRoot(root), cd) << root;
    EXPECT_EQ(platform::IsCdromDriveRoot(lower), cd) << lower;
  }
}

}  // namespace
