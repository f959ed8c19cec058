/*
 * Checks how a film appended to the player executable is located and how a byte range of a file is
 * copied out. FindMarker scans an open file and returns the offset just past the marker, or 0, and
 * LocateEmbeddedFilm gives the description's offset and length and the start of the media from the
 * two markers. CopyFileRange works in chunks of 2048 bytes and dispatches pending messages once
 * per full chunk, which the tests count in g_dispatched. Tests that need files write them into a
 * ScratchDir.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "container/embedded_film.h"
#include "platform/message_pump.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

using namespace test_support;

namespace {

const std::string kFilmMarker = "BrontavelFilmDescription";
const std::string kMediaMarker = "BrontavelMediaDescription";

// Runs FindMarker on a closed file's path. The codes -1 (not opened) and -2 (not rewound) cannot
// be mistaken for a result, which is 0 or positive.
int FindInFile(const std::string& path, const std::string& marker) {
  std::FILE* file = std::fopen(path.c_str(), "rb");
  if (file == nullptr) return -1;
  int found = FindMarker(file, reinterpret_cast<const unsigned char*>(marker.data()),
                         static_cast<int>(marker.size()));
  long position = std::ftell(file);
  std::fclose(file);
  return position == 0 ? found : -2;  // the file must be left at its start
}

TEST(EmbeddedFilm, MarkersAreAssembledAtRunTime) {
  AssembleMarkers();
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(FilmMarker()), kFilmMarkerLength),
            kFilmMarker);
  EXPECT_EQ(std::string(reinterpret_cast<const char*>(MediaMarker()), kMediaMarkerLength),
            kMediaMarker);
  // Both markers lie back to back in one buffer, with no terminator between them.
  EXPECT_EQ(FilmMarker() + kFilmMarkerLength, MediaMarker());
}

struct FindCase {
  const char* what;
  std::string contents;
  // Offset of the first byte after the marker. 0 can mean "not found" because a match ends at 24
  // or later.
  int expected;
};

// A mismatching byte is dropped, not tried again as the start of a marker. With a stray B in
// front, the second B fails against r and is used up, so the real marker is missed. After the
// eight-byte prefix the same happens at the ninth byte, and only the next full occurrence counts:
// 8 + 24 + 1 + 24 = 57.
TEST(EmbeddedFilm, FindMarkerScansForwardWithoutBackTracking) {
  const std::string prefix8 = kFilmMarker.substr(0, 8);
  const FindCase cases[] = {
      {"empty file", "", 0},
      {"no marker", std::string(5000, 'x'), 0},
      {"marker at the start", kFilmMarker + "tail", 24},
      {"marker after other bytes", "abc" + kFilmMarker, 27},
      {"marker ends the file", std::string(100, 'z') + kFilmMarker, 124},
      {"marker cut short at the end", "abc" + kFilmMarker.substr(0, 23), 0},
      {"own first eight bytes before it", prefix8 + kFilmMarker, 0},
      {"same, found at a later occurrence", prefix8 + kFilmMarker + "-" + kFilmMarker,
       8 + 24 + 1 + 24},
      {"one stray B before it", "B" + kFilmMarker, 0},
  };
  ScratchDir dir;
  for (const FindCase& c : cases) {
    WriteText(dir / "exe", c.contents);
    EXPECT_EQ(FindInFile(dir / "exe", kFilmMarker), c.expected) << c.what;
  }
}

TEST(EmbeddedFilm, FindMarkerGivesUpOnAFileAtItsEndOrUnreadable) {
  ScratchDir dir;
  WriteText(dir / "exe", kFilmMarker);
  std::FILE* file = std::fopen((dir / "exe").c_str(), "rb");
  ASSERT_NE(file, nullptr);
  // The read past the end must follow the seek, because fseek clears the end-of-file indicator.
  // The marker is in the file, yet the result is 0: the scan starts from the current state and
  // rewinds only when it leaves.
  std::fseek(file, 0, SEEK_END);
  std::fgetc(file);  // sets the end-of-file indicator
  EXPECT_EQ(FindMarker(file, reinterpret_cast<const unsigned char*>(kFilmMarker.data()), 24), 0);
  EXPECT_EQ(std::ftell(file), 0);
  std::fclose(file);

  // A directory opens but cannot be read: the scan must end instead of trying forever.
  std::FILE* folder = std::fopen(dir.path().string().c_str(), "rb");
  // Windows refuses to open a directory with fopen, so there is nothing to check there.
  if (folder != nullptr) {
    EXPECT_EQ(FindMarker(folder, reinterpret_cast<const unsigned char*>(kFilmMarker.data()), 24),
              0);
    std::fclose(folder);
  }
}

TEST(EmbeddedFilm, LocatesTheDescriptionBetweenTheMarkers) {
  ScratchDir dir;
  std::string description = "DESCRIPTION-BYTES";
  WriteText(dir / "exe", "player image " + kFilmMarker + description + kMediaMarker + "media");
  AssembleMarkers();
  EmbeddedFilmLocation location;
  ASSERT_EQ(LocateEmbeddedFilm((dir / "exe").c_str(), location), 1);
  // "player image " is 13 bytes and the film marker 24, so the description starts at 37. Its 17
  // bytes and the media marker's 25 put the media at 79.
  EXPECT_EQ(location.descriptionOffset, 13 + 24);
  EXPECT_EQ(location.descriptionLength, static_cast<int>(description.size()));
  EXPECT_EQ(location.mediaBase, 13 + 24 + static_cast<int>(description.size()) + 25);

  // No marker at all, only the first one, and both in the wrong order.
  for (const std::string& broken :
       {std::string("player only"), "player " + kFilmMarker + "no second marker",
        kMediaMarker + " before " + kFilmMarker}) {
    WriteText(dir / "exe", broken);
    EXPECT_EQ(LocateEmbeddedFilm((dir / "exe").c_str(), location), 0) << broken;
  }
}

std::vector<unsigned char> Pattern(std::size_t size) {
  std::vector<unsigned char> bytes(size);
  // i * 31 alone repeats every 256 bytes, which would make all 2048-byte chunks equal. Adding i /
  // 251 shifts each repeat, so a chunk copied from the wrong place shows up.
  for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<unsigned char>(i * 31 + i / 251);
  return bytes;
}

// Global because the dispatcher lambda captures nothing.
int g_dispatched = 0;

// Gives each test a fresh 10000-byte source and a dispatcher that counts its calls.
class CopyFileRangeTest : public ::testing::Test {
 protected:
  void SetUp() override {
    source = Pattern(10000);
    WriteBytes(dir / "source", source);
    g_dispatched = 0;
    platform::SetPendingMessageDispatcher([] { ++g_dispatched; });
  }
  // The dispatcher is process-wide, so it is removed before other tests run.
  void TearDown() override { platform::SetPendingMessageDispatcher(nullptr); }
  int Copy(std::int32_t offset, std::int32_t length) {
    return CopyFileRange((dir / "source").c_str(), offset, length, (dir / "target").c_str());
  }
  std::vector<unsigned char> Slice(std::size_t offset, std::size_t length) {
    return std::vector<unsigned char>(source.begin() + offset, source.begin() + offset + length);
  }
  bool TargetExists() { return std::filesystem::exists(dir / "target"); }

  ScratchDir dir;
  std::vector<unsigned char> source;
};

// The rest after the last full chunk is copied without a pump: 10000 bytes are four chunks and
// 1808 more, so 4. An exact multiple such as 3 * 2048 gives 3, with no extra call for an empty
// rest. The last case also shrinks the 10000-byte target of the case before it to a single byte.
TEST_F(CopyFileRangeTest, CopiesTheRangeAndPumpsOncePerFullChunk) {
  struct Case {
    std::int32_t offset, length;
    int pumped;
  };
  for (Case c : {Case{0, 0, 0}, Case{3, 2047, 0}, Case{100, 2048, 1}, Case{1, 3 * 2048, 3},
                 Case{17, 2 * 2048 + 5, 2}, Case{0, 10000, 4}, Case{9999, 1, 0}}) {
    // SetUp runs once per test, not once per case.
    g_dispatched = 0;
    ASSERT_EQ(Copy(c.offset, c.length), 1) << c.offset << "+" << c.length;
    EXPECT_EQ(ReadBytes(dir / "target"), Slice(c.offset, c.length)) << c.offset << "+" << c.length;
    EXPECT_EQ(g_dispatched, c.pumped) << c.offset << "+" << c.length;
  }
}

TEST_F(CopyFileRangeTest, RangesBeyondTheSourceOrNegativeCreateNoTarget) {
  // A range may end exactly at the source's size, 10000, but not at 10001, and an offset past the
  // end fails even with length 0. The last pair would wrap to -2 if added in 32 bits and so seem
  // to fit.
  for (auto [offset, length] :
       {std::pair{0, 10001}, std::pair{9000, 1001}, std::pair{10001, 0}, std::pair{-1, 10},
        std::pair{0, -1}, std::pair{INT32_MAX, INT32_MAX}}) {
    EXPECT_EQ(Copy(offset, length), 0) << offset << "+" << length;
    EXPECT_FALSE(TargetExists()) << offset << "+" << length;
  }
  EXPECT_EQ(CopyFileRange((dir / "missing").c_str(), 0, 0, (dir / "target").c_str()), 0);
  EXPECT_FALSE(TargetExists());
}

TEST_F(CopyFileRangeTest, OverwritesAReadOnlyTarget) {
  WriteText(dir / "target", "an earlier run's file, longer than what comes now");
  namespace fs = std::filesystem;
  fs::permissions(dir / "target",
                  fs::perms::owner_read | fs::perms::group_read | fs::perms::others_read);
  // Makes sure the file really is read-only before the copy, or the test would prove nothing.
  ASSERT_EQ(fs::status(dir / "target").permissions() & fs::perms::owner_write, fs::perms::none);
  ASSERT_EQ(Copy(10, 20), 1);
  // Also shows that the old, longer content was cut off.
  EXPECT_EQ(ReadBytes(dir / "target"), Slice(10, 20));
  // normal attributes again, also where root could write anyway
  EXPECT_NE(fs::status(dir / "target").permissions() & fs::perms::owner_write, fs::perms::none);
}

TEST_F(CopyFileRangeTest, FailsWhenTheTargetCannotBeCreated) {
  EXPECT_EQ(CopyFileRange((dir / "source").c_str(), 0, 10, (dir / "no-such-folder/target").c_str()),
            0);
  // A directory that already has the target's name blocks creation too.
  std::filesystem::create_directory(dir / "target");
  EXPECT_EQ(Copy(0, 10), 0);
}

TEST(EmbeddedFilm, BuiltPlayerHoldsNeitherMarker) {
  // Every film starts as a copy of this file: a marker inside it would be found first.
  std::vector<unsigned char> image =
      ReadBytes(std::string(BRONTAVEL_BIN_DIR) + "/brontavel-player" BRONTAVEL_EXE_SUFFIX);
  // An empty or failed read would pass the searches below without testing anything.
  ASSERT_GT(image.size(), 1000u);
  for (const std::string& marker : {kFilmMarker, kMediaMarker}) {
    EXPECT_EQ(std::search(image.begin(), image.end(), marker.begin(), marker.end()), image.end())
        << marker;
  }
}

}  // namespace
