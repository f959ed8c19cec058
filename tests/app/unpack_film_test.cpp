/*
 * Feeds UnpackFilm small made-up films and checks what it turns their stored names into: offsets
 * into the executable, files copied to the run's directory, or removed items. The number in a
 * stored name is the length of its data, and the data lie one after another in the media stream,
 * so short strings of letters stand for whole files and each offset can be worked out by hand. The
 * fixture writes the description and the executable, replaces the checks for players and CD drives
 * with its own members, and records message boxes. Two smaller tests cover UnpackedFileName and
 * ProgressBox.
 */
#include "app/unpack_film.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "film/film_writer.h"
#include "platform/message_box.h"
#include "tests/support/scratch_dir.h"

namespace {

using test_support::ReadBytes;
using test_support::ScratchDir;

// The names carry the lengths: "4.jpg" takes 4 bytes of the media stream. An empty name stands for
// a part the item does not have.
FilmItem Item(int kind, const std::string& media, const std::string& sound = "",
              int soundMode = SOUND_KEEP, const std::string& preview = "",
              const std::string& poster = "") {
  FilmItem item;
  item.m_iKind = kind;
  item.m_strMediaPath = media;
  item.m_strSoundPath = sound;
  item.m_iSoundMode = soundMode;
  item.m_strPreviewPath = preview;
  item.m_strPosterPath = poster;
  return item;
}

// A film description and a stand-in executable whose media stream holds `media` from base on.
class UnpackFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    std::filesystem::create_directory(m_dir.path() / "run");
    // The closing slash matters, as Run() appends file names directly.
    m_setting.strTempDir = (m_dir.path() / "run").string() + "/";
    // The lambdas read the members when called, so a test can change them after SetUp.
    m_setting.clipPlayerAvailable = [this] { return m_bClips; };
    m_setting.presentationViewerAvailable = [this] { return m_bViewer; };
    m_setting.isCdromDrive = [this](const char* root) { return root[0] == m_cdLetter; };
    platform::SetMessageBoxHook(
        [this](const std::string& text, const std::string&) { m_boxes.push_back(text); });
  }
  // The hook holds a pointer to this fixture, which is gone after the test.
  void TearDown() override { platform::SetMessageBoxHook(nullptr); }

  // Writes both input files and returns UnpackFilm's result, 1 for success and 0 for failure. It
  // does not clear m_document, so a test that unpacks again resets it first.
  int Unpack(const std::vector<FilmItem>& items, const std::string& media) {
    FilmDocument source;
    for (const FilmItem& item : items) source.AddItem(item);
    std::vector<unsigned char> description;
    EXPECT_EQ(WriteFilmDescription(source, description), 1);
    test_support::WriteBytes(m_dir / "Film.flm", description);
    // 100 filler bytes stand for the player in front of the media, so expected offsets begin at
    // 100 and not at 0.
    std::string exe(kBase, 'P');
    test_support::WriteText(m_dir / "exe", exe + media);
    return UnpackFilm(m_document, m_setting, nullptr, (m_dir / "exe").c_str(),
                      (m_dir / "Film.flm").c_str(), kBase);
  }
  std::string Run(const std::string& name) const { return m_setting.strTempDir + name; }
  std::vector<std::string> RunFiles() const {
    std::vector<std::string> names;
    for (const auto& entry : std::filesystem::directory_iterator(m_dir.path() / "run")) {
      names.push_back(entry.path().filename().string());
    }
    // Directory order is unspecified, so the names are sorted to be compared with a fixed list.
    std::sort(names.begin(), names.end());
    return names;
  }

  static constexpr int kBase = 100;
  ScratchDir m_dir;
  UnpackSetting m_setting;
  FilmDocument m_document;
  bool m_bClips = true;
  bool m_bViewer = true;
  // 0 matches no drive letter, so by default there is no CD drive.
  char m_cdLetter = 0;
  std::vector<std::string> m_boxes;
};

// From base 100 the preview is at 100, the picture at 102 and the sound at 106; the second item's
// picture follows at 109 and its poster at 114. An absent preview or poster becomes "-1", and only
// the sound is copied out as a file.
TEST_F(UnpackFixture, PicturesBecomeOffsetsAndSoundsAreCopiedUnderTheirStoredNames) {
  std::vector<FilmItem> items = {
      Item(KIND_PICTURE, "4.jpg", "C:\\sounds\\3.wav", SOUND_FILE, "2.jpg"),
      Item(KIND_PICTURE, "5.jpg", "", SOUND_KEEP, "", "1.jpg"),
  };
  // preview 2, picture 4, sound 3 | picture 5, poster 1
  ASSERT_EQ(Unpack(items,
                   "pp"
                   "PPPP"
                   "sss"
                   "QQQQQ"
                   "o"),
            1);
  FilmItem first = m_document.GetItem(1);
  EXPECT_EQ(first.m_strPreviewPath, "100");
  EXPECT_EQ(first.m_strMediaPath, "102");
  EXPECT_EQ(first.m_strPosterPath, "-1");
  EXPECT_EQ(first.m_strSoundPath, Run("3.wav"));
  FilmItem second = m_document.GetItem(2);
  EXPECT_EQ(second.m_strMediaPath, "109");
  EXPECT_EQ(second.m_strPosterPath, "114");
  EXPECT_EQ(second.m_strPreviewPath, "-1");
  EXPECT_EQ(second.m_strSoundPath, "");
  EXPECT_EQ(RunFiles(), (std::vector<std::string>{"3.wav"}));
  EXPECT_EQ(ReadBytes(Run("3.wav")), test_support::Bytes("sss"));
  EXPECT_TRUE(m_boxes.empty());
}

// Removed items must still use up their bytes: 3 + 2 + 1 + 2 = 8 come before the picture, which
// puts it at 108. Two items store a sound as "2.wav", so reading "tt" shows that the picture got
// its own and not the removed clip's "ss".
TEST_F(UnpackFixture, ItemsWithoutTheirPlayerAreRemovedAndTheUserToldOncePerKind) {
  m_bClips = false;
  m_bViewer = false;
  std::vector<FilmItem> items = {Item(KIND_VIDEO, "3.avi", "2.wav", SOUND_FILE),
                                 Item(KIND_PRESENTATION, "1.ppt"), Item(KIND_VIDEO, "2.avi"),
                                 Item(KIND_PICTURE, "4.jpg", "2.wav", SOUND_FILE)};
  ASSERT_EQ(Unpack(items,
                   "vvv"
                   "ss"
                   "p"
                   "ww"
                   "PPPP"
                   "tt"),
            1);
  ASSERT_EQ(m_document.GetItemCount(), 1);
  FilmItem picture = m_document.GetItem(1);
  EXPECT_EQ(picture.m_strMediaPath, "108");
  EXPECT_EQ(ReadBytes(picture.m_strSoundPath), test_support::Bytes("tt"));
  // Two clips were removed, yet there is one message for video and one for the presentation.
  EXPECT_EQ(m_boxes,
            (std::vector<std::string>{"Cannot play video file", "Cannot play PowerPoint file"}));
}

// Ends with 1 although no item is left, unlike a film that had no items to begin with, which
// FailuresAbort expects to give 0.
TEST_F(UnpackFixture, AFilmOfOnlyUnplayableItemsIsLeftEmptyButReady) {
  m_bClips = false;
  ASSERT_EQ(Unpack({Item(KIND_VIDEO, "2.avi"), Item(KIND_VIDEO, "1.avi")}, "vvw"), 1);
  EXPECT_EQ(m_document.GetItemCount(), 0);
  EXPECT_EQ(m_boxes, (std::vector<std::string>{"Cannot play video file"}));
}

// Clips and presentations are handed over as files, not offsets. The stored "D:\clips\" and "..\"
// must not steer where the copies go.
TEST_F(UnpackFixture, ClipsAndPresentationsAreCopiedAndStoredDirectoriesDropped) {
  ASSERT_EQ(
      Unpack({Item(KIND_VIDEO, "D:\\clips\\3.avi"), Item(KIND_PRESENTATION, "..\\2.ppt")}, "vvvpp"),
      1);
  EXPECT_EQ(m_document.GetItem(1).m_strMediaPath, Run("3.avi"));
  EXPECT_EQ(m_document.GetItem(2).m_strMediaPath, Run("2.ppt"));
  EXPECT_EQ(RunFiles(), (std::vector<std::string>{"2.ppt", "3.avi"}));
}

// A CD track takes no bytes from the stream, which holds only the picture's "P". Just the track's
// file name is kept and joined to the drive found, "F:\Track03.cda"; with no drive the mode falls
// back to SOUND_KEEP.
TEST_F(UnpackFixture, CdTracksTakeTheFirstCdDriveOrPlayNoSound) {
  m_cdLetter = 'F';
  std::vector<FilmItem> items = {
      Item(KIND_PICTURE, "1.jpg", "X:\\cd\\Track03.cda", SOUND_CD_TRACK)};
  ASSERT_EQ(Unpack(items, "P"), 1);
  EXPECT_EQ(m_document.GetItem(1).m_strSoundPath, "F:\\Track03.cda");
  EXPECT_EQ(m_document.GetItem(1).m_iSoundMode, SOUND_CD_TRACK);
  m_cdLetter = 0;
  // The first unpacking filled the document, and the second check needs to see only its own item.
  m_document = FilmDocument();
  ASSERT_EQ(Unpack(items, "P"), 1);
  EXPECT_EQ(m_document.GetItem(1).m_iSoundMode, SOUND_KEEP);
}

TEST_F(UnpackFixture, FailuresAbort) {
  // A sound that claims more bytes than the file holds.
  EXPECT_EQ(Unpack({Item(KIND_PICTURE, "1.jpg", "9.wav", SOUND_FILE)}, "Pss"), 0);
  // Stored names that cannot name a file of the run's directory.
  for (const char* name : {"C:\\dir\\..", "5", "2.", "3\\."}) {
    // Five bytes cover the largest number among these names, so a failure comes from the name and
    // not from a short stream. The expected result follows UnpackedFileName: an empty answer must
    // abort the unpacking.
    m_document = FilmDocument();
    EXPECT_EQ(Unpack({Item(KIND_VIDEO, name)}, "vvvvv"), UnpackedFileName(name).empty() ? 0 : 1)
        << name;
  }
  // No description, or an empty film.
  EXPECT_EQ(UnpackFilm(m_document, m_setting, nullptr, "", "", 0), 0);
  m_document = FilmDocument();
  // A description that is written properly but holds no items fails too.
  EXPECT_EQ(Unpack({}, ""), 0);
  for (const std::string& name : RunFiles()) EXPECT_EQ(name.find('/'), std::string::npos);
}

// Both kinds of slash end a directory part, and a drive, "." or ".." alone leaves an empty name,
// which tells the caller there is no file to write.
TEST(UnpackedFileName, KeepsOnlyNameAndExtension) {
  EXPECT_EQ(UnpackedFileName("C:\\a\\b\\12090.wav"), "12090.wav");
  EXPECT_EQ(UnpackedFileName("../../etc/12.wav"), "12.wav");
  EXPECT_EQ(UnpackedFileName("E:"), "");
  EXPECT_EQ(UnpackedFileName("dir\\.."), "");
  EXPECT_EQ(UnpackedFileName("."), "");
}

// Item i of 4 sets the fraction i / 4, so the text goes 25%, 50%, 75%, 100%. Outside 0 to 1 the
// position stops at the nearer end.
TEST(ProgressBox, ShowsQuartersOfAFourItemWalkAndClampsItsFraction) {
  ProgressBox box("Processing");
  box.CreateWindow(nullptr);
  EXPECT_EQ(box.PercentText(), "0%");
  std::vector<std::string> seen;
  for (int i = 1; i <= 4; ++i) {
    box.SetProgress(static_cast<float>(i) / 4.0f);
    seen.push_back(box.PercentText());
  }
  EXPECT_EQ(seen, (std::vector<std::string>{"25%", "50%", "75%", "100%"}));
  box.SetProgress(7.0f);
  EXPECT_EQ(box.Position(), 100);
  // NaN is neither below 0 nor above 1, so comparisons with the two ends alone would not catch it;
  // it has to count as 0.
  box.SetProgress(std::numeric_limits<float>::quiet_NaN());
  EXPECT_EQ(box.Position(), 0);
  box.SetProgress(-1.0f);
  EXPECT_EQ(box.PercentText(), "0%");
  // A label of 100 characters is cut to 63.
  EXPECT_EQ(ProgressBox(std::string(100, 'x').c_str()).Label().size(), 63u);
}

}  // namespace
