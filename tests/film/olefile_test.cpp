// The film description writer checked against a compound-file reader written elsewhere
// (python3-olefile, for Debian's own python3).
#include <gtest/gtest.h>

#include <map>
#include <sstream>

#include "film/film_records.h"
#include "film/film_writer.h"
#include "film/record_layout.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

using namespace test_support;

namespace {

// Prints one line for each stream: its path with slashes between the names, then the content in
// hex. Storages are left out, so an empty one would go unnoticed.
const char* kListStreams = R"(
import sys, olefile
ole = olefile.OleFileIO(sys.argv[1])
for entry in ole.listdir(streams=True, storages=False):
    print("/".join(entry), ole.openstream(entry).read().hex())
)";

// Writes the high half first and in lower case, as Python's hex() does, since the two texts are
// compared as strings: 0xD8 becomes d8.
std::string Hex(const unsigned char* data, std::size_t size) {
  static const char* digits = "0123456789abcdef";
  std::string text;
  for (std::size_t i = 0; i < size; ++i) {
    text += digits[data[i] >> 4];
    text += digits[data[i] & 15];
  }
  return text;
}

TEST(FilmWriter, AnIndependentReaderSeesTheSameStreamsAndBytes) {
  ASSERT_EQ(RunCommand("/usr/bin/python3 -c 'import olefile'"), 0)
      << "python3-olefile is missing for /usr/bin/python3 (scripts/install-deps installs it)";
  FilmDocument document;
  document.SetLoop(1);
  document.SetAdvanceMode(ADVANCE_TIMED);
  // Twelve items bring in two-digit storage names. Items get one, two or no captions in turn,
  // twelve captions in all, so the file holds 2 + 12 + 12 = 26 streams.
  for (int n = 1; n <= 12; ++n) {
    FilmItem item;
    item.m_strMediaPath = std::to_string(20000 + n);
    item.m_strSoundPath = std::to_string(n) + ".wav";
    item.m_iWidth = 304;
    item.m_iHeight = 419;
    item.m_iTransitionId = n;
    item.m_iTransitionSteps = 8;
    item.m_iKind = KIND_PICTURE;
    item.m_iSoundMode = SOUND_FILE;
    document.AddItem(item);
    for (int c = 1; c <= n % 3; ++c) {
      Caption caption;
      caption.m_iEffectId = c;
      caption.m_strText = "caption " + std::to_string(c) + "\r\nof item " + std::to_string(n);
      caption.m_Layout.fill(static_cast<unsigned char>(n * 16 + c));
      document.AddCaption(n, caption);
    }
  }
  std::vector<unsigned char> bytes;
  ASSERT_EQ(WriteFilmDescription(document, bytes), 1);
  EXPECT_EQ(bytes.size() % 512, 0u);
  ScratchDir dir;
  WriteBytes(dir / "Film.flm", bytes);
  WriteText(dir / "list.py", kListStreams);

  std::map<std::string, std::string> expected;
  expected["LOOP"] = "01000000";
  // The bytes are spelled out, lowest first, so 0x2D8 reads d8020000; a changed constant or byte
  // order would fail here.
  expected["AUTOPLAY"] = "d8020000";
  for (int n = 1; n <= 12; ++n) {
    // Records are built from the items the document hands back, since it assigns the index and the
    // caption numbers itself.
    FilmItem item = document.GetItem(n);
    unsigned char record[film_record::kItemSize];
    ItemToRecord(item, record);
    std::string storage = "FILMLINK" + std::to_string(n);
    expected[storage + "/FILMITEM"] = Hex(record, sizeof record);
    for (const Caption& caption : item.m_pCaptions) {
      unsigned char text[film_record::kCaptionSize];
      CaptionToRecord(caption, text);
      expected[storage + "/TEXTLIST/TEXT" + std::to_string(caption.m_iCaptionNumber)] =
          Hex(text, sizeof text);
    }
  }

  std::string output;
  ASSERT_EQ(RunCommand("/usr/bin/python3 '" + (dir / "list.py") + "' '" + (dir / "Film.flm") + "'",
                       &output),
            0)
      << output;
  std::map<std::string, std::string> seen;
  std::istringstream lines(output);
  // Splitting at blanks works as long as no stream name contains one and no stream is empty.
  std::string name, hex;
  while (lines >> name >> hex) seen[name] = hex;
  // Whole maps are compared, so an extra stream fails the test just as a missing one does.
  EXPECT_EQ(seen, expected);
}

}  // namespace
