/*
 * Loads films from disk and checks the resulting FilmDocument, along with the return code that
 * tells success from failure. Regular films come from WriteFilmDescription; irregular ones are
 * assembled by HandMadeFilm, whose Save turns the in-memory compound file into a file in a scratch
 * folder. The expected layout is a LOOP and an AUTOPLAY stream at the root, then a FILMLINK
 * storage for each item with a FILMITEM record and, where it has captions, a TEXTLIST storage of
 * numbered TEXT streams. A failed load can leave the document partly filled.
 */
#include <gtest/gtest.h>

#include <memory>

#include "film/caption_layout.h"
#include "film/film_document.h"
#include "film/film_records.h"
#include "film/film_writer.h"
#include "film/record_layout.h"
#include "platform/message_pump.h"
#include "platform/structured_storage.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

using namespace test_support;

namespace {

using platform::StorageWriter;

std::vector<unsigned char> Int32Bytes(std::int32_t value) {
  std::vector<unsigned char> bytes(4);
  film_record::WriteInt32(bytes.data(), value);
  return bytes;
}

// The stored index defaults to 99, a number no loaded item should show: LoadFilm numbers items by
// position, and the numbering test below compares against that.
std::vector<unsigned char> ItemRecord(const std::string& media, std::int32_t storedIndex = 99) {
  FilmItem item;
  item.m_strMediaPath = media;
  item.m_iKind = KIND_PICTURE;
  item.m_iIndex = storedIndex;
  std::vector<unsigned char> record(film_record::kItemSize);
  ItemToRecord(item, record.data());
  return record;
}

std::vector<unsigned char> CaptionRecord(const std::string& text) {
  Caption caption;
  caption.m_strText = text;
  std::vector<unsigned char> record(film_record::kCaptionSize);
  CaptionToRecord(caption, record.data());
  return record;
}

// A compound file built element by element, for films the writer would never make.
class HandMadeFilm {
 public:
  HandMadeFilm() : m_root(StorageWriter::CreateInMemory()) {}
  StorageWriter& root() { return *m_root; }
  void Stream(StorageWriter& storage, const std::string& name,
              const std::vector<unsigned char>& bytes) {
    ASSERT_TRUE(storage.WriteStream(name, bytes.data(), bytes.size()));
  }
  // The loop value is passed as raw bytes, so a test can store a stream of the wrong length, such
  // as three bytes. Manual advance differs from the timed mode of a new document, so a test can
  // see whether AUTOPLAY was applied.
  void Header(std::vector<unsigned char> loop = Int32Bytes(1),
              std::int32_t advance = ADVANCE_MANUAL) {
    Stream(root(), "LOOP", loop);
    Stream(root(), "AUTOPLAY", Int32Bytes(advance));
  }
  // An item storage with its record and, when texts are given, a TEXTLIST with those stream names.
  void Item(const std::string& name, const std::string& media,
            const std::vector<std::pair<std::string, std::string>>& texts = {},
            const std::string& textList = "TEXTLIST", const std::string& recordName = "FILMITEM") {
    std::unique_ptr<StorageWriter> item = root().CreateStorage(name);
    ASSERT_TRUE(item);
    Stream(*item, recordName, ItemRecord(media));
    // Without captions the list storage is left out altogether, which the loader has to accept as
    // an item with no captions.
    if (texts.empty()) return;
    std::unique_ptr<StorageWriter> list = item->CreateStorage(textList);
    for (const auto& [streamName, text] : texts) Stream(*list, streamName, CaptionRecord(text));
  }
  std::string Save(const ScratchDir& dir, const std::string& name = "Film.flm") {
    std::vector<unsigned char> bytes;
    EXPECT_TRUE(m_root->Finish(bytes));
    WriteBytes(dir / name, bytes);
    return dir / name;
  }

 private:
  std::unique_ptr<StorageWriter> m_root;
};

// Fills an item with values that are awkward to store: a 253-character path, a negative height and
// caption texts of 255 characters. Item n gets n captions, and item 1 alone carries the
// placeholder directory.
FilmItem FullItem(int n) {
  FilmItem item;
  item.m_strMediaPath = std::to_string(1000 + n);
  item.m_strMediaDir = n == 1 ? "BrontavelFilmPath" : "C:\\films\\media";
  item.m_strPreviewPath = "D:\\" + std::string(255, 'p').substr(0, 250);
  item.m_strPosterPath = "poster" + std::to_string(n);
  item.m_strSoundPath = std::to_string(n) + "12090.wav";
  item.m_iWidth = 304 + n;
  item.m_iHeight = -419;
  item.m_iDuration = 0;
  item.m_iTransitionId = 58;
  item.m_iTransitionSteps = 8;
  item.m_iKind = n % 2 ? KIND_VIDEO : KIND_PRESENTATION;
  item.m_iSoundMode = n % 4;
  for (int c = 1; c <= n; ++c) {
    Caption caption;
    caption.m_iCaptionNumber = c;
    caption.m_iEffectId = 27 - c;
    caption.m_strText = std::string(255, static_cast<char>('A' + c));
    for (std::size_t b = 0; b < kCaptionLayoutSize; ++b)
      caption.m_Layout[b] = static_cast<unsigned char>(b * 7 + c);
    item.m_pCaptions.push_back(caption);
  }
  return item;
}

TEST(LoadFilm, WrittenFilmComesBackFieldForField) {
  ScratchDir dir;
  FilmDocument written;
  // Loop 0 and manual advance both differ from a new document's values, so a setting that is not
  // stored or not read back shows up.
  written.SetLoop(0);
  written.SetAdvanceMode(ADVANCE_MANUAL);
  for (int n = 1; n <= 3; ++n) written.AddItem(FullItem(n));
  std::vector<unsigned char> bytes;
  ASSERT_EQ(WriteFilmDescription(written, bytes), 1);
  WriteBytes(dir / "Film.flm", bytes);

  FilmDocument read;
  ASSERT_EQ(read.LoadFilm(dir / "Film.flm"), 1);
  EXPECT_EQ(read.GetLoop(), 0);
  EXPECT_EQ(read.GetAdvanceMode(), ADVANCE_MANUAL);
  ASSERT_EQ(read.GetItemCount(), 3);
  for (int n = 1; n <= 3; ++n) {
    FilmItem expected = written.GetItem(n);
    if (n == 1) expected.m_strMediaDir = dir.path().string();  // the placeholder is replaced
    EXPECT_EQ(read.GetItem(n), expected) << "item " << n;
  }
}

TEST(LoadFilm, WriterRefusesFieldsThatDoNotFit) {
  FilmDocument document;
  FilmItem item = FullItem(1);
  item.m_strMediaPath = std::string(256, 'x');  // no room for the terminator
  document.AddItem(item);
  std::vector<unsigned char> bytes;
  EXPECT_EQ(WriteFilmDescription(document, bytes), 0);
}

TEST(LoadFilm, NotACompoundFileLeavesTheDocumentUnchanged) {
  ScratchDir dir;
  WriteText(dir / "plain.flm", "this is no compound file at all, just text");
  FilmDocument document;
  // Set away from its default, so a load that reset the document before checking the file would be
  // caught.
  document.SetAdvanceMode(ADVANCE_MANUAL);
  EXPECT_EQ(document.LoadFilm(dir / "plain.flm"), 0);
  EXPECT_EQ(document.LoadFilm(dir / "missing.flm"), 0);
  EXPECT_EQ(document.GetAdvanceMode(), ADVANCE_MANUAL);
  EXPECT_EQ(document.GetLoop(), 1);
  EXPECT_EQ(document.GetItemCount(), 0);
}

TEST(LoadFilm, ShortLoopStreamFailsBeforeAnyItem) {
  ScratchDir dir;
  HandMadeFilm film;
  // Three bytes cannot fill the 32-bit loop value. The mode stays timed although AUTOPLAY holds
  // manual, so the load gives up before applying that stream.
  film.Header({1, 0, 0});
  film.Item("FILMLINK1", "1");
  FilmDocument document;
  EXPECT_EQ(document.LoadFilm(film.Save(dir)), 0);
  EXPECT_EQ(document.GetAdvanceMode(), ADVANCE_TIMED);
  EXPECT_EQ(document.GetItemCount(), 0);
}

TEST(LoadFilm, OnlyTheFirstLoopByteCounts) {
  ScratchDir dir;
  HandMadeFilm film;
  // As a little-endian number this is 0xFFFFFF00, not zero, yet the loop setting is 0 like its
  // lowest byte.
  film.Header({0x00, 0xFF, 0xFF, 0xFF});
  FilmDocument document;
  EXPECT_EQ(document.LoadFilm(film.Save(dir)), 1);  // no storage: an empty film
  EXPECT_EQ(document.GetLoop(), 0);
  EXPECT_EQ(document.GetAdvanceMode(), ADVANCE_MANUAL);
  EXPECT_EQ(document.GetItemCount(), 0);
}

struct NumberingCase {
  const char* what;
  std::vector<std::string> storages;
  int result;
  int items;
};

TEST(LoadFilm, ItemStoragesAreCountedAndFoundByNumber) {
  // The number of storages at the root sets how many items are looked up, from 1 on. With 1, 2 and
  // 4 there are three, so the loader asks for FILMLINK3, fails and keeps two items; an unrelated
  // storage raises the count in the same way. Starting at 2 fails on FILMLINK1 with nothing
  // loaded.
  const NumberingCase cases[] = {
      {"in order", {"FILMLINK1", "FILMLINK2", "FILMLINK3"}, 1, 3},
      {"gap at 3", {"FILMLINK1", "FILMLINK2", "FILMLINK4"}, 0, 2},
      {"extra storage", {"FILMLINK1", "FILMLINK2", "Extras"}, 0, 2},
      {"names in other case", {"filmlink1", "FilmLink2"}, 1, 2},
      {"numbers from 2", {"FILMLINK2", "FILMLINK3"}, 0, 0},
  };
  for (const NumberingCase& c : cases) {
    ScratchDir dir;
    HandMadeFilm film;
    film.Header();
    film.Stream(film.root(), "Unrelated", {1, 2, 3});  // streams at the root are skipped
    for (const std::string& name : c.storages) film.Item(name, name);
    FilmDocument document;
    EXPECT_EQ(document.LoadFilm(film.Save(dir)), c.result) << c.what;
    ASSERT_EQ(document.GetItemCount(), c.items) << c.what;
    for (int k = 1; k <= c.items; ++k) EXPECT_EQ(document.GetItem(k).m_iIndex, k) << c.what;
  }
}

TEST(LoadFilm, ItemsAreTakenByNumberNotByEnumerationOrder) {
  ScratchDir dir;
  HandMadeFilm film;
  film.Header();
  // This storage is created first, and plain text order would put it between 1 and 2; a lookup by
  // number makes it the tenth.
  film.Item("FILMLINK10", "ten");
  for (int k = 1; k <= 9; ++k) film.Item("FILMLINK" + std::to_string(k), std::to_string(k));
  FilmDocument document;
  ASSERT_EQ(document.LoadFilm(film.Save(dir)), 1);
  ASSERT_EQ(document.GetItemCount(), 10);
  EXPECT_EQ(document.GetItem(2).m_strMediaPath, "2");
  EXPECT_EQ(document.GetItem(10).m_strMediaPath, "ten");
}

TEST(LoadFilm, ShortOrMissingItemRecordFails) {
  ScratchDir dir;
  HandMadeFilm film;
  film.Header();
  film.Item("FILMLINK1", "1");
  film.Item("FILMLINK2", "2", {}, "TEXTLIST", "OTHER");
  FilmDocument document;
  EXPECT_EQ(document.LoadFilm(film.Save(dir)), 0);
  EXPECT_EQ(document.GetItemCount(), 1);  // what was read stays
}

TEST(LoadFilm, CaptionGapsEndTheItemsCaptionsOnly) {
  ScratchDir dir;
  HandMadeFilm film;
  film.Header();
  // TEXT3 is missing, so reading stops after two captions and TEXT4 is never reached. Unlike a gap
  // among items, this does not fail the load.
  film.Item("FILMLINK1", "1", {{"TEXT1", "one"}, {"TEXT2", "two"}, {"TEXT4", "four"}});
  film.Item("FILMLINK2", "2", {{"text1", "lower case"}, {"Text2", "mixed case"}}, "TextList");
  film.Item("FILMLINK3", "3");
  FilmDocument document;
  ASSERT_EQ(document.LoadFilm(film.Save(dir)), 1);
  ASSERT_EQ(document.GetItemCount(), 3);
  FilmItem first = document.GetItem(1);
  ASSERT_EQ(first.m_pCaptions.size(), 2u);
  EXPECT_EQ(first.m_pCaptions.back().m_strText, "two");
  EXPECT_EQ(first.m_pCaptions.back().m_iCaptionNumber, 2);
  EXPECT_EQ(document.GetItem(2).m_pCaptions.size(), 2u);
  EXPECT_TRUE(document.GetItem(3).m_pCaptions.empty());
}

TEST(LoadFilm, PlaceholderDirectoryBecomesTheFilmsFolder) {
  ScratchDir dir;
  FilmDocument written;
  FilmItem item;
  for (const char* dirField : {"BrontavelFilmPath", "brontavelfilmpath", "C:\\Own"}) {
    item.m_strMediaDir = dirField;
    written.AddItem(item);
  }
  std::vector<unsigned char> bytes;
  ASSERT_EQ(WriteFilmDescription(written, bytes), 1);
  WriteBytes(dir / "Film.flm", bytes);
  FilmDocument read;
  ASSERT_EQ(read.LoadFilm(dir / "Film.flm"), 1);
  EXPECT_EQ(read.GetItem(1).m_strMediaDir, dir.path().string());
  EXPECT_EQ(read.GetItem(2).m_strMediaDir, "brontavelfilmpath");  // only the exact placeholder
  EXPECT_EQ(read.GetItem(3).m_strMediaDir, "C:\\Own");

  // A Windows path is cut at its last backslash.
#ifdef _WIN32
  const std::string folder = dir / "Temp";
  std::filesystem::create_directory(folder);
#else
  const std::string folder = dir / "C:\\Temp";  // the whole Windows path is one file name here
#endif
  // Outside Windows the file's own name is C:\Temp\Film.flm, inside the scratch folder. Cutting at
  // the last backslash leaves the same text as folder, whereas cutting at the last slash would
  // lose C:\Temp.
  WriteBytes(folder + "\\Film.flm", bytes);
  FilmDocument windows;
  ASSERT_EQ(windows.LoadFilm(folder + "\\Film.flm"), 1);
  EXPECT_EQ(windows.GetItem(1).m_strMediaDir, folder);
}

// The dispatcher lambda captures nothing, so the count it raises cannot be an ordinary local of
// the test.
int g_dispatched = 0;

TEST(LoadFilm, DispatchesOneMessagePerRootElement) {
  ScratchDir dir;
  HandMadeFilm film;
  film.Header();
  for (int k = 1; k <= 5; ++k) film.Item("FILMLINK" + std::to_string(k), "x");
  std::string path = film.Save(dir);
  g_dispatched = 0;
  platform::SetPendingMessageDispatcher([] { ++g_dispatched; });
  FilmDocument document;
  // EXPECT rather than ASSERT: the test must go on after a failed load, or the dispatcher would
  // stay installed for later tests.
  EXPECT_EQ(document.LoadFilm(path), 1);
  platform::SetPendingMessageDispatcher(nullptr);
  EXPECT_EQ(g_dispatched, 2 + 5 + 1);  // two streams, five storages, and the end of the list
}

}  // namespace
