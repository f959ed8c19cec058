// Every command as a careless or unlucky user meets it: each case gives its exit code and the
// words of its message, and the files around it (inputs, an earlier output, a device) must come
// out as they went in.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <turbojpeg.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "container/embedded_film.h"
#include "container/film_container_writer.h"
#include "film/film_document.h"
#include "film/film_writer.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/test_pictures.h"

using namespace test_support;

namespace {

namespace fs = std::filesystem;

// Runs a table of shell commands against one prepared folder and compares exit code, message and
// the state of the folder before and after each. The fixture builds sound and deliberately damaged
// pictures, players and films; the table refers to them by name, so the two must be changed
// together. Successful cases may alter one named file, which the loop then restores or removes so
// that the next case starts from the same state. Two further tests reuse the fixture, one for a
// folder without write permission and one for damage spread over the film description.
const std::string kBin = BRONTAVEL_BIN_DIR;

// Type, size and a digest of the bytes of everything under the folder, by path.
std::map<std::string, std::string> Snapshot(const fs::path& dir) {
  // Keyed by path, so two snapshots can be compared with == and a new, lost or changed entry makes
  // them differ.
  std::map<std::string, std::string> files;
  for (const fs::directory_entry& entry : fs::recursive_directory_iterator(dir)) {
    // The link's own status is taken, not its target's, so a link replaced by a regular file shows
    // up as a change of type.
    const fs::file_status status = entry.symlink_status();
    std::string& value = files[entry.path().string()];
    value = std::to_string(static_cast<int>(status.type())) + ":";
    // Only regular files are opened. Opening the FIFO for reading would wait for a writer and hang
    // the test.
    if (status.type() == fs::file_type::regular) {
      std::vector<unsigned char> bytes = ReadBytes(entry.path().string());
      std::string_view view(reinterpret_cast<const char*>(bytes.data()), bytes.size());
      // The size and the hash stand in for the content. Both snapshots are taken in the same run,
      // which is as far as std::hash values are comparable.
      value +=
          std::to_string(bytes.size()) + ":" + std::to_string(std::hash<std::string_view>{}(view));
    }
  }
  return files;
}

// Overwrites bytes in the baseline frame header (FF C0) of a copy and returns it, leaving the
// picture data alone. Field offsets count from just after the segment length: 0 is the precision,
// 1 the height and 3 the width, two bytes each. A JPEG without such a header comes back unchanged,
// and the value must fit inside the data.
std::vector<unsigned char> WithSofField(std::vector<unsigned char> jpeg, std::size_t field,
                                        std::vector<unsigned char> value) {
  for (std::size_t i = 0; i + 1 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xC0) {
      // The 4 skips the two marker bytes and the two length bytes.
      for (std::size_t k = 0; k < value.size(); ++k) jpeg[i + 4 + field + k] = value[k];
      break;
    }
  }
  return jpeg;
}

// Gives the index of the first byte of compressed data. The length after FF DA is big-endian and
// counts its own two bytes, so a three-component header of length 12 found at i ends at i + 14.
// Without a scan header the result is the size of the data.
std::size_t AfterScanHeader(const std::vector<unsigned char>& jpeg) {
  for (std::size_t i = 0; i + 3 < jpeg.size(); ++i) {
    if (jpeg[i] == 0xFF && jpeg[i + 1] == 0xDA) return i + 2 + (jpeg[i + 2] << 8 | jpeg[i + 3]);
  }
  return jpeg.size();
}

std::vector<unsigned char> MakeCmykJpeg(int width, int height) {
  // Four bytes per pixel, one for each ink, all with the same value.
  std::vector<unsigned char> cmyk(static_cast<std::size_t>(width) * height * 4, 0x40);
  tjhandle encoder = tjInitCompress();
  unsigned char* out = nullptr;
  unsigned long size = 0;
  // With a null buffer and no flags the library allocates the output itself. The 0 after the width
  // means rows without padding.
  tjCompress2(encoder, cmyk.data(), width, 0, height, TJPF_CMYK, &out, &size, TJSAMP_444, 85, 0);
  // The bytes are copied out before tjFree releases the library's buffer.
  std::vector<unsigned char> jpeg(out, out + size);
  tjFree(out);
  tjDestroy(encoder);
  return jpeg;
}

std::string Wave() {
  // 4 + 4 + 8 + 28 makes 44 bytes, starting with the RIFF and WAVE words by which the file is
  // taken for a wave.
  return "RIFF" + std::string(4, '\x24') + "WAVEfmt " + std::string(28, '\x01');
}

// A film whose description holds what the manifest checks would refuse: info must say so.
void WriteOddFilm(const std::string& player, const std::string& path, const std::string& picture) {
  // Builds the film with the writer classes directly, because pack would refuse these values. It
  // returns nothing since the fatal assertions inside need a void function.
  const std::vector<unsigned char> bytes = ReadBytes(picture);
  FilmDocument document;
  FilmItem item;
  item.m_iKind = 999;
  // The name is the true byte count, so only the fields meant to be odd are odd and the offsets of
  // this item still work out.
  item.m_strMediaPath = std::to_string(bytes.size());
  item.m_iTransitionId = 77;
  item.m_iSoundMode = SOUND_FILE;
  // The leading 40 matches the 40 sound bytes written below, so the size is readable, while the
  // rest of the name climbs out of its folder.
  item.m_strSoundPath = "40/../../../x.wav";
  Caption caption;
  caption.m_iEffectId = 16711685;
  caption.m_strText = "x";
  item.m_pCaptions.push_back(caption);
  document.AddItem(item);
  FilmItem second;
  second.m_iKind = KIND_PICTURE;
  // Written in hexadecimal, which info must report as giving no size. No media piece is added for
  // this item.
  second.m_strMediaPath = "0x100";
  second.m_iTransitionId = 1;
  document.AddItem(second);
  std::vector<unsigned char> description;
  ASSERT_TRUE(WriteFilmDescription(document, description));
  MediaPiece piece;
  piece.bytes = bytes;
  piece.size = static_cast<std::int64_t>(bytes.size());
  MediaPiece sound;
  sound.bytes.assign(40, 's');
  sound.size = 40;
  std::string error;
  // Two pieces in the order the first item needs them, picture and then sound.
  ASSERT_TRUE(WriteFilmContainer(player, description, {piece, sound}, path, error)) << error;
}

// One row of the table below. Null pointers carry meaning: no manifest to write, or no file that
// may change.
struct Case {
  const char* name;
  const char* manifest;  // written to m.json first when given
  const char* command;   // {T} the tool, {D} the scratch folder
  // The table uses 0 for success, 1 for a refusal and 2 where info reads a film but finds
  // something wrong in it.
  int exitCode;
  const char* message;  // found in standard output or error
  const char* output;   // the one file that may change, on success only
};

const Case kCases[] = {
    // Outputs that would destroy a file.
    {"pack onto its picture", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/good.jpg --player {D}/player", 1, "is the input", nullptr},
    {"pack onto its manifest", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/m.json --player {D}/player", 1, "is the input", nullptr},
    {"pack onto a link to its picture", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/link.jpg --player {D}/player", 1, "is the input", nullptr},
    {"decode onto its input", nullptr, "{T} decode {D}/good.jpg {D}/good.jpg", 1, "is the input",
     nullptr},
    {"gallery onto its input", nullptr,
     "{T} preview gallery {D}/good.jpg {D}/good2.jpg -o {D}/good2.jpg", 1, "is the input", nullptr},
    {"frames onto an input", nullptr,
     "{T} preview transition 1 --steps 2 {D}/frames/frame-001.png {D}/good.jpg -o {D}/frames", 1,
     "is the input", nullptr},
    {"caption sheet onto its input", nullptr,
     "{T} preview gallery {D}/good.jpg {D}/good2.jpg -o {D}/sheet.png --captions {D}/good.jpg", 1,
     "is the input", nullptr},
    {"caption steps onto their input", nullptr,
     "{T} preview caption 0 {D}/frames/step-00.png -o {D}/frames --text hi", 1, "is the input",
     nullptr},
    {"decode onto a device", nullptr, "{T} decode {D}/good.jpg /dev/null", 1,
     "/dev/null exists and is not a regular file", nullptr},
    {"decode onto a FIFO", nullptr, "{T} decode {D}/good.jpg {D}/fifo", 1,
     "exists and is not a regular file", nullptr},
    {"decode into a missing folder", nullptr, "{T} decode {D}/good.jpg {D}/none/out.bmp", 1,
     "does not exist", nullptr},
    {"decode with a write that fails", nullptr,
     "trap '' XFSZ; ulimit -f 4; {T} decode {D}/good.jpg {D}/old.bmp", 1,
     "cannot write "
     "{D}/old.bmp: File too large",
     nullptr},
    {"pack with a write that fails", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "trap '' XFSZ; ulimit -f 4; {T} pack {D}/m.json -o {D}/old.bmp --player {D}/player", 1,
     "File too large", nullptr},
    {"decode over an earlier output", nullptr, "{T} decode {D}/good.jpg {D}/old.bmp", 0, "64 x 48",
     "{D}/old.bmp"},
    // Pictures.
    {"RGB picture is re-encoded", R"({"items": [{"kind": "picture", "file": "rgb.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 0, "wrote", "{D}/film2"},
    {"mixed sampling is re-encoded", R"({"items": [{"kind": "picture", "file": "mixed.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 0, "wrote", "{D}/film2"},
    {"CMYK picture refused", R"({"items": [{"kind": "picture", "file": "cmyk.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "item 1: field \"file\"", nullptr},
    {"cut picture refused", R"({"items": [{"kind": "picture", "file": "cut.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "the data ends early", nullptr},
    {"picture cut after its scan header refused",
     R"({"items": [{"kind": "picture", "file": "cutscan.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "the data ends early", nullptr},
    {"12-bit picture refused", R"({"items": [{"kind": "picture", "file": "p12.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "precision 12", nullptr},
    {"huge picture refused", R"({"items": [{"kind": "picture", "file": "huge.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1,
     "at most 16384 a side and 100 megapixels", nullptr},
    {"decode refuses RGB", nullptr, "{T} decode {D}/rgb.jpg {D}/out.bmp", 1, "stored as RGB",
     nullptr},
    {"decode refuses CMYK", nullptr, "{T} decode {D}/cmyk.jpg {D}/out.bmp", 1,
     "4 colour components", nullptr},
    {"decode refuses 12 bits", nullptr, "{T} decode {D}/p12.jpg {D}/out.bmp", 1, "12 bits, not 8",
     nullptr},
    {"decode refuses a size its data cannot hold", nullptr, "{T} decode {D}/huge.jpg {D}/out.bmp",
     1, "cannot hold a 30000 x 30000 picture", nullptr},
    {"decode prints the box of a bad restart marker", nullptr,
     "{T} decode {D}/badrst.jpg {D}/out.bmp", 0, "Going Out value=FF42 rs_int=3", "{D}/out.bmp"},
    {"pack refuses a bad restart marker",
     R"({"items": [{"kind": "picture", "file": "badrst.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "data stands where a marker is due",
     nullptr},
    {"decode warns of a cut picture", nullptr, "{T} decode {D}/cut.jpg {D}/out.bmp", 0,
     "ends early", "{D}/out.bmp"},
    // Inputs that are not files, and bad options.
    {"a folder as picture", nullptr, "{T} decode {D}/frames {D}/out.bmp", 1, "it is a folder",
     nullptr},
    {"a device as picture", nullptr, "{T} decode /dev/null {D}/out.bmp", 1, "it is a device",
     nullptr},
    {"a FIFO as picture", R"({"items": [{"kind": "picture", "file": "fifo"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "it is a FIFO", nullptr},
    {"offset not a number", nullptr, "{T} decode {D}/good.jpg {D}/out.bmp --offset 12abc", 1,
     "not '12abc'", nullptr},
    {"offset empty", nullptr, "{T} decode {D}/good.jpg {D}/out.bmp --offset ''", 1,
     "a decimal number", nullptr},
    {"offset with a point", nullptr, "{T} decode {D}/good.jpg {D}/out.bmp --offset 1.0", 1,
     "not '1.0'", nullptr},
    {"offset too large", nullptr,
     "{T} decode {D}/good.jpg {D}/out.bmp --offset 18446744073709551615", 1, "0 to 2147483647",
     nullptr},
    {"offset past the end", nullptr, "{T} decode {D}/good.jpg {D}/out.bmp --offset 100000", 1,
     "beyond the end", nullptr},
    {"unknown option", nullptr, "{T} decode {D}/good.jpg {D}/out.bmp --fast", 1,
     "unknown option '--fast'", nullptr},
    {"unknown top option", nullptr, "{T} --frobnicate", 1, "unknown option '--frobnicate'",
     nullptr},
    // Manifests.
    {"invalid JSON", "{\n  \"items\": [,]\n}",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "line 2, column 13", nullptr},
    {"duplicate key",
     R"({"items": [{"kind": "picture", "file": "good.jpg", "duration": 1, "duration": 2}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "\"duration\" is given twice",
     nullptr},
    {"width 0", R"({"items": [{"kind": "picture", "file": "good.jpg", "width": 0, "height": 5}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "from 1 to 65535", nullptr},
    {"width alone", R"({"items": [{"kind": "picture", "file": "good.jpg", "width": 10}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "field \"height\": missing",
     nullptr},
    {"sound 0", R"({"items": [{"kind": "picture", "file": "good.jpg", "sound": 0}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "from 1 to 99", nullptr},
    {"align 99",
     R"({"items": [{"kind": "picture", "file": "good.jpg", "captions": [{"align": 99}]}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "from 0 to 2", nullptr},
    {"transition as text",
     R"({"items": [{"kind": "picture", "file": "good.jpg", "transition": "5"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "not the text \"5\"", nullptr},
    {"NUL in a name", R"({"items": [{"kind": "picture", "file": "good.jpg\u0000x"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "control character 0x00", nullptr},
    {"text as sound",
     R"({"items": [{"kind": "picture", "file": "good.jpg", "sound": "text.wav"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "neither a wave", nullptr},
    {"JPEG as sound",
     R"({"items": [{"kind": "picture", "file": "good.jpg", "sound": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/player", 1, "neither a wave", nullptr},
    {"text as player", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/text.wav", 1, "is not a program", nullptr},
    {"empty player", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {D}/empty", 1, "is not a program", nullptr},
    {"the tool as player", R"({"items": [{"kind": "picture", "file": "good.jpg"}]})",
     "{T} pack {D}/m.json -o {D}/film2 --player {T}", 1, "this tool itself", nullptr},
    // Films.
    {"info on a good film", nullptr, "{T} info {D}/film", 0, "advance mode: timed (728)", nullptr},
    {"info on a cut film", nullptr, "{T} info {D}/film-cut", 2, "lie past the end of the file",
     nullptr},
    {"info on a film with data no item describes", nullptr, "{T} info {D}/film-extra", 2,
     "holds 500 bytes after the last item's data", nullptr},
    {"info on an odd film: kind", nullptr, "{T} info {D}/film-odd", 2, "unknown kind 999", nullptr},
    {"info on an odd film: effect", nullptr, "{T} info {D}/film-odd", 2,
     "effect 16711685 is outside the table", nullptr},
    {"info on an odd film: transition", nullptr, "{T} info {D}/film-odd", 2,
     "transition 77 is outside", nullptr},
    {"info on an odd film: size", nullptr, "{T} info {D}/film-odd", 2,
     "\"0x100\" does not give its size", nullptr},
    {"info on an odd film: name", nullptr, "{T} info {D}/film-odd", 2,
     "would leave the temporary folder", nullptr},
    {"info json on an odd film", nullptr, "{T} info {D}/film-odd --json", 2, "\"media_start\"",
     nullptr},
    // Help.
    {"help", nullptr, "{T} help", 0, "commands:", nullptr},
    {"help on a command", nullptr, "{T} help decode", 0, "usage: brontavel decode", nullptr},
    {"version", nullptr, "{T} --version", 0, "brontavel ", nullptr},
    {"pack --help", nullptr, "{T} pack --help", 0, "usage: brontavel pack", nullptr},
    {"info --help", nullptr, "{T} info --help", 0, "usage: brontavel info", nullptr},
    {"decode --help", nullptr, "{T} decode --help", 0, "usage: brontavel decode", nullptr},
    {"preview --help", nullptr, "{T} preview --help", 0, "usage: brontavel preview", nullptr},
    {"preview caption --help", nullptr, "{T} preview caption --help", 0, "usage: brontavel preview",
     nullptr},
    {"preview gallery --help", nullptr, "{T} preview gallery --help", 0, "usage: brontavel preview",
     nullptr},
};

// Replaces each placeholder with its value, wherever it occurs; text without one comes back as it
// was. The search starts again from the beginning after each replacement, so a value must not
// contain its own placeholder or the loop would not end.
std::string Expand(std::string text, const std::string& dir) {
  for (auto [key, value] :
       {std::pair<std::string, std::string>{"{T}", kBin + "/brontavel"}, {"{D}", dir}}) {
    for (std::size_t at; (at = text.find(key)) != std::string::npos;)
      text.replace(at, key.size(), value);
  }
  return text;
}

class Refusals : public ::testing::Test {
 protected:
  // Order matters here: the pictures come first, then the player and manifest, then the good film
  // packed from them, and last the damaged films derived from that one.
  void SetUp() override {
    REQUIRE_TOOL("cjpeg");
    const std::string d = dir.path().string();
    const std::vector<unsigned char> good = MakeJpeg(64, 48, JpegSampling::k420);
    WriteBytes(dir / "good.jpg", good);
    WriteBytes(dir / "good2.jpg", MakeJpeg(40, 40, JpegSampling::k444));
    WriteBytes(dir / "cmyk.jpg", MakeCmykJpeg(32, 32));
    const std::size_t scan = AfterScanHeader(good);
    // Cuts halfway between the start of the compressed data and the end of the file. With data
    // starting at 600 in a file of 1000 bytes, 800 would be kept: whole headers and half the
    // picture.
    WriteBytes(dir / "cut.jpg",
               std::vector<unsigned char>(good.begin(), good.begin() + (scan + good.size()) / 2));
    // Ends exactly where the compressed data would begin, so the headers are complete and there is
    // no picture data at all.
    WriteBytes(dir / "cutscan.jpg", std::vector<unsigned char>(good.begin(), good.begin() + scan));
    // Only the declared precision becomes 12; the data behind it stay 8-bit, as the refusal is
    // expected from the header.
    WriteBytes(dir / "p12.jpg", WithSofField(good, 0, {12}));
    // 0x7530 is 30000, written for both height and width over the data of a 64 x 48 picture.
    WriteBytes(dir / "huge.jpg", WithSofField(good, 1, {0x75, 0x30, 0x75, 0x30}));
    std::string ppm = "P6\n40 24\n255\n";
    // Each pixel gets three different ramps, which wrap around at a byte. The braces build a
    // three-character string, so zero bytes are kept.
    for (int i = 0; i < 40 * 24; ++i) ppm += std::string{char(i * 7), char(i * 3), char(i)};
    WriteText(dir / "a.ppm", ppm);
    ASSERT_EQ(RunCommand("cjpeg -rgb -outfile " + (dir / "rgb.jpg") + " " + (dir / "a.ppm")), 0);
    // One sampling factor per component: the two chroma components differ from each other, unlike
    // in the usual layouts.
    ASSERT_EQ(RunCommand("cjpeg -sample 2x2,2x1,1x1 -outfile " + (dir / "mixed.jpg") + " " +
                         (dir / "a.ppm")),
              0);
    // A restart interval of one row of blocks. At 40 x 24 with cjpeg's usual 2x2 sampling, a unit
    // covers 16 x 16 pixels, so a row holds 3 units, the rs_int=3 in the expected message, and the
    // two rows have one marker between them.
    ASSERT_EQ(
        RunCommand("cjpeg -restart 1 -outfile " + (dir / "restart.jpg") + " " + (dir / "a.ppm")),
        0);
    std::vector<unsigned char> restart = ReadBytes(dir / "restart.jpg");
    // The search starts behind the headers, where table bytes could match by chance. In compressed
    // data a plain FF is followed by 00, so FF D0 there is a real restart marker.
    for (std::size_t i = AfterScanHeader(restart); i + 1 < restart.size(); ++i) {
      if (restart[i] == 0xFF && restart[i + 1] == 0xD0) {
        // Turns the marker into FF42, the value that the decode case looks for.
        restart[i + 1] = 0x42;
        break;
      }
    }
    WriteBytes(dir / "badrst.jpg", restart);
    WriteText(dir / "text.wav", "just some words\n");
    WriteText(dir / "sound.wav", Wave());
    WriteText(dir / "empty", "");
    // The table test writes this same text back after the case that overwrites the file, so the
    // two strings must stay equal.
    WriteText(dir / "old.bmp", "an earlier output");
    fs::create_directories(dir.path() / "frames");
    WriteBytes(dir / "frames/frame-001.png", good);  // a picture someone named like a frame
    // Holds JPEG bytes under the name of the first caption step, so that the output would land on
    // the input.
    WriteBytes(dir / "frames/step-00.png", good);
    fs::create_symlink(dir / "good.jpg", dir / "link.jpg");
    // Nothing ever writes to it, so a tool that opened it for reading without checking the type
    // first would hang.
    ASSERT_EQ(::mkfifo((dir / "fifo").c_str(), 0600), 0);
    // A copy in the scratch folder, so that the snapshots also cover the player that pack reads.
    fs::copy_file(kBin + "/brontavel-player", dir / "player");
    WriteText(dir / "m.json",
              R"({"items": [{"kind": "picture", "file": "good.jpg", "sound": "sound.wav"}]})");
    // This film, with a picture and a sound, is the source of the cut, extended and damaged ones.
    ASSERT_EQ(RunCommand(Expand("{T} pack {D}/m.json -o {D}/film --player {D}/player", d)), 0);
    // The film cut where its media begin.
    EmbeddedFilmLocation location;
    ASSERT_TRUE(LocateEmbeddedFilm((dir / "film").c_str(), location));
    std::vector<unsigned char> film = ReadBytes(dir / "film");
    // Keeps the program and the description but drops the media, so the description still loads
    // while its items point past the end of the file.
    film.resize(static_cast<std::size_t>(location.mediaBase));
    WriteBytes(dir / "film-cut", film);
    WriteOddFilm(dir / "player", dir / "film-odd", dir / "good.jpg");
    // Items lost from a description leave their data in the stream.
    std::vector<unsigned char> extra = ReadBytes(dir / "film");
    // These 500 bytes are the count that the matching case expects in info's message.
    extra.insert(extra.end(), 500, 'x');
    WriteBytes(dir / "film-extra", extra);
  }

  ScratchDir dir;
};

TEST_F(Refusals, EachCaseGivesItsMessageAndExitCodeAndLeavesTheFilesAroundIt) {
  const std::string d = dir.path().string();
  // The device lies outside the scratch folder and its snapshots, so its identity is recorded
  // separately.
  struct stat device {};
  ASSERT_EQ(::stat("/dev/null", &device), 0);
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    // Written before the first snapshot, so the test's own change is not blamed on the tool.
    // Without a manifest the file from the preceding case stays, which does no harm as those
    // commands do not read it.
    if (c.manifest) WriteText(dir / "m.json", c.manifest);
    const auto before = Snapshot(dir.path());
    std::string output;
    EXPECT_EQ(RunCommand(Expand(c.command, d), &output), c.exitCode) << output;
    // The message is expanded too, because some contain the scratch folder's path.
    EXPECT_NE(output.find(Expand(c.message, d)), std::string::npos) << output;
    auto after = Snapshot(dir.path());
    // For a success with a named output, that file is taken out of both snapshots and the rest
    // must be equal. It is removed from the earlier one as well since it may have existed already,
    // as old.bmp did.
    if (c.exitCode == 0 && c.output) {
      const std::string changed = Expand(c.output, d);
      // Checked before the entry is erased, or a command that wrote nothing would pass.
      EXPECT_TRUE(after.count(changed)) << changed;
      after.erase(changed);
      auto expected = before;
      expected.erase(changed);
      EXPECT_EQ(after, expected);
      // The next cases start from the same files again.
      if (changed == dir / "old.bmp")
        WriteText(changed, "an earlier output");
      else
        fs::remove(changed);
    } else {
      // Covers refusals and also successes that write nothing, such as help and info.
      EXPECT_EQ(after, before) << "files changed or left behind";
    }
    struct stat now {};
    ASSERT_EQ(::stat("/dev/null", &now), 0);
    // Replacing the path by a finished temporary file, possible when running as root, would leave
    // a regular file here. Comparing the device number also notices a different device.
    EXPECT_TRUE(S_ISCHR(now.st_mode) && now.st_rdev == device.st_rdev) << "/dev/null was replaced";
  }
}

TEST_F(Refusals, AFolderThatCannotBeWrittenIsRefusedByName) {
  // Root writes into any folder, so as root a copy of the tool in the scratch folder runs as the
  // unprivileged user "nobody", to whom that folder is opened for reading (the build folder may
  // lie where "nobody" cannot reach it).
  std::string tool = kBin + "/brontavel";
  if (::geteuid() == 0) {
    REQUIRE_TOOL("setpriv");
    fs::copy_file(tool, dir.path() / "brontavel");
    // 65534 is used as both user and group, and the extra groups are dropped so that none of
    // root's rights to the folder remain.
    tool = "setpriv --reuid=65534 --regid=65534 --clear-groups " + (dir / "brontavel");
    // Read and execute for others let that user enter the folder and open the picture; the rights
    // already set are kept.
    fs::permissions(dir.path(), fs::perms::others_read | fs::perms::others_exec,
                    fs::perm_options::add);
  }
  fs::create_directories(dir.path() / "locked");
  // Write permission is missing for the owner too, so the same refusal is expected when the test
  // runs as an ordinary user.
  fs::permissions(dir.path() / "locked", fs::perms::owner_read | fs::perms::owner_exec |
                                             fs::perms::others_read | fs::perms::others_exec);
  std::string output;
  EXPECT_EQ(
      RunCommand(tool + " decode " + (dir / "good.jpg") + " " + (dir / "locked/out.bmp"), &output),
      1);
  EXPECT_NE(output.find("the folder " + (dir / "locked") + " is not writable"), std::string::npos)
      << output;
  // Gives the owner full rights back, so that the folder can be cleaned up afterwards. The checks
  // above do not end the test when they fail, so this line is still reached.
  fs::permissions(dir.path() / "locked", fs::perms::owner_all);
}

}  // namespace

namespace {

// Damage anywhere in the film description: info says so in its own words, never in the
// compound-file library's, and never calls the film whole when the reader complained.
TEST_F(Refusals, InfoTellsOfDamageInTheDescriptionInItsOwnWords) {
  // Only the description's range is damaged; the program before it and the media after it stay as
  // they were.
  EmbeddedFilmLocation location;
  ASSERT_TRUE(LocateEmbeddedFilm((dir / "film").c_str(), location));
  const std::vector<unsigned char> film = ReadBytes(dir / "film");
  int complaints = 0;
  // About fifty flips spread over the whole description, the header's every 64 bytes among them:
  // each one runs the tool once, which an unoptimised sanitizer build does slowly.
  const std::int32_t step =
      std::max<std::int32_t>(64, (location.descriptionLength / 48 + 63) / 64 * 64);
  // The step is a 48th of the length rounded up to a multiple of 64, and at least 64. For 24576
  // bytes it is 512: 8 flips in the first 512 bytes and 47 after them, 55 in all.
  for (std::int32_t at = 0; at < location.descriptionLength; at += at < 512 ? 64 : step) {
    // Starts from the good film each time, so one run sees one damaged byte.
    std::vector<unsigned char> damaged = film;
    // Inverting all eight bits changes the byte whatever its value was.
    damaged[static_cast<std::size_t>(location.descriptionOffset + at)] ^= 0xFF;
    WriteBytes(dir / "damaged", damaged);
    std::string output;
    const int code = RunCommand(kBin + "/brontavel info " + (dir / "damaged"), &output);
    // Damage may hit bytes that do not matter, so success is allowed as well. What this rules out
    // is another code, such as one from a crash.
    EXPECT_TRUE(code == 0 || code == 1 || code == 2) << at << ": " << output;
    // This word and the asterisks below are what the library's own log lines would show.
    EXPECT_EQ(output.find("CRITICAL"), std::string::npos) << at << ": " << output;
    EXPECT_EQ(output.find("**"), std::string::npos) << at << ": " << output;
    if (output.find("compound-file structure of the film description is damaged") !=
        std::string::npos) {
      ++complaints;
      // Once the structure is reported as damaged, neither success nor a plain refusal will do:
      // the code must be 2.
      EXPECT_EQ(code, 2) << at;
    }
  }
  // Without this, a run in which the damage message never appeared would pass with the check on
  // its exit code never made.
  EXPECT_GT(complaints, 0) << "no damage reached the compound-file reader";
}

}  // namespace
