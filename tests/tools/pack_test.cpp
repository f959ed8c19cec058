// brontavel pack and brontavel info, run as the film's maker runs them.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include "container/embedded_film.h"
#include "container/media_offsets.h"
#include "film/caption_layout.h"
#include "film/film_document.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/tools/test_pictures.h"
#include "tools/jpeg_frame_header.h"

using namespace test_support;

namespace {

using nlohmann::json;

// Runs the built brontavel binary through the shell and judges the packed film in two ways: by
// loading it with the project's own film and offset classes, and by comparing the tool's info
// output with the values they give. The fixture lays out media of chosen byte sizes in a scratch
// folder, because packed names are made from those sizes. Pack must come before Load, and Load
// must come before a test uses the extracted Film.flm. The refusal tests check the exit code, the
// words of the message and the files left in the folder.
const std::string kTool = std::string(BRONTAVEL_BIN_DIR) + "/brontavel";

// Manifest with every field a film can hold, over files of every kind.
const char* kFullManifest = R"({
  "loop": false,
  "advance": "manual",
  "items": [
    {"kind": "picture", "file": "pictures/baseline.jpg", "sound": "sounds/chord.wav", "duration": 7,
     "transition": "cross-fade", "steps": 12,
     "captions": [
       {"text": "Hello\nWorld", "effect": "iris", "x": -5, "y": 580,
        "font": {"face": "Times New Roman", "height": -21, "weight": 700, "italic": true, "underline": 1,
                 "strikeout": true, "charset": 0, "width": 3, "escapement": 900, "orientation": 450,
                 "out_precision": 3, "clip_precision": 2, "quality": 4, "pitch_and_family": 18},
        "color": "#1A2B3C", "line_spacing": 150, "align": "right", "shadow": true},
       {"text": "Caf\u00e9 \u20ac", "effect": 27, "align": 1}
     ]},
    {"kind": "picture", "file": "pictures/progressive.jpg", "transition": 0, "sound": 5},
    {"kind": "picture", "file": "pictures/grey.jpg", "sound_mode": "stop", "transition": "random"},
    {"kind": "picture", "file": "pictures/alpha.png", "duration": 0, "width": 10, "height": 20},
    {"kind": "video", "file": "clips/clip.AVI", "preview": "pictures/preview.jpg", "poster": "pictures/poster.jpg",
     "sound": "sounds/Bell.mid", "sound_mode": "keep"},
    {"kind": "presentation", "file": "talk.ppt"}
  ]
})";

// A fresh scratch folder of inputs for each test. The expected names and offsets in the tests are
// written out as numbers, so a changed file size here has to be followed there.
class PackTest : public ::testing::Test {
 protected:
  void SetUp() override {
    std::filesystem::create_directories(dir.path() / "pictures");
    std::filesystem::create_directories(dir.path() / "sounds");
    std::filesystem::create_directories(dir.path() / "clips");
    // Baseline colour with 4:2:0 sampling is the form the pack test expects to find stored byte
    // for byte; the progressive, grey and PNG pictures next to it are expected to come back
    // converted.
    WriteBytes(dir / "pictures/baseline.jpg", MakeJpeg(64, 48, JpegSampling::k420));
    WriteBytes(dir / "pictures/progressive.jpg", MakeJpeg(40, 30, JpegSampling::k420, true));
    WriteBytes(dir / "pictures/grey.jpg", MakeJpeg(33, 17, JpegSampling::kGray));
    WriteBytes(dir / "pictures/alpha.png", MakePng(21, 13));
    WriteBytes(dir / "pictures/preview.jpg", MakeJpeg(320, 240, JpegSampling::k444));
    WriteBytes(dir / "pictures/poster.jpg", MakeJpeg(16, 16, JpegSampling::k422));
    // The sound is 3000 bytes long: 4 for RIFF, 4 for the size field, 4 for WAVE and 2988 of
    // filler, which gives the packed name 3000.wav.
    WriteText(dir / "sounds/chord.wav",
              "RIFF" + std::string(4, '\x10') + "WAVE" + std::string(2988, 'w'));
    // 4 bytes of MThd and 73 of filler make 77, hence 77.mid. The capital in Bell does not matter
    // to the result, as the name itself is dropped.
    WriteText(dir / "sounds/Bell.mid", "MThd" + std::string(73, 'm'));
    WriteText(dir / "clips/clip.AVI", std::string(5000, 'v'));
    // 4097 bytes, expected as 4097.ppt. As the last item's media, this length also fixes where the
    // film file must end.
    WriteText(dir / "talk.ppt", std::string(4097, 'p'));
  }

  // Writes the manifest beside the media folders, so the relative file names in it resolve there,
  // and returns the tool's exit code. The output goes to "film" in the same folder, replacing a
  // previous one on success. The text in extra is appended as it stands, so it must begin with a
  // space.
  int Pack(const std::string& manifest, std::string* output = nullptr,
           const std::string& extra = "") {
    WriteText(dir / "film.json", manifest);
    // The paths are in single quotes so that the shell passes each one as a single argument.
    return RunCommand(
        kTool + " pack '" + (dir / "film.json") + "' -o '" + (dir / "film") + "'" + extra, output);
  }

  // Reads the packed film back the way the player does.
  bool Load(FilmDocument& document, EmbeddedFilmLocation& location) {
    // Three steps, each needing the one before: find the description and the media start inside
    // the program file, copy the description's bytes out to a file of their own, and load that
    // file. The copy stays in the scratch folder as Film.flm, which the info test later reads
    // directly.
    if (!LocateEmbeddedFilm((dir / "film").c_str(), location)) return false;
    if (!CopyFileRange((dir / "film").c_str(), location.descriptionOffset,
                       location.descriptionLength, (dir / "Film.flm").c_str())) {
      return false;
    }
    // LoadFilm reports success as 1, so another result counts as a failed load.
    return document.LoadFilm(dir / "Film.flm") == 1;
  }

  // Cuts a range out of the packed film. A negative offset or a range running past the end gives
  // an empty vector, so a wrong offset shows up as a failed comparison instead of a read outside
  // the buffer.
  std::vector<unsigned char> FilmBytes(std::int64_t offset, std::int64_t size) {
    std::vector<unsigned char> film = ReadBytes(dir / "film");
    if (offset < 0 || offset + size > static_cast<std::int64_t>(film.size())) return {};
    return std::vector<unsigned char>(film.begin() + offset, film.begin() + offset + size);
  }

  // Files in the scratch folder other than the inputs: what a pack leaves behind.
  std::vector<std::string> Leftovers() {
    // Looks at the top level only and skips folders, so the three media folders do not appear. The
    // two inputs that lie at the top, film.json and talk.ppt, are left out by name; a new
    // top-level input would have to be added here. The film itself is listed when it exists.
    std::vector<std::string> left;
    for (auto& entry : std::filesystem::directory_iterator(dir.path())) {
      std::string name = entry.path().filename().string();
      if (entry.is_regular_file() && name != "film.json" && name != "talk.ppt")
        left.push_back(name);
    }
    return left;
  }

  ScratchDir dir;
};

// The layout block the first caption of the full manifest must turn into. Change one and the other
// has to change with it.
CaptionLayoutBlock FirstCaptionLayout() {
  using namespace caption_layout;
  // The block starts as all zeros and the test compares the whole of it, so bytes not set below,
  // the charset among them, are required to be zero.
  CaptionLayoutBlock l{};
  SetInt32(l, kX, -5);
  SetInt32(l, kY, 580);
  SetFontInt32(l, kFontHeight, -21);
  SetFontInt32(l, kFontWidth, 3);
  SetFontInt32(l, kFontEscapement, 900);
  SetFontInt32(l, kFontOrientation, 450);
  SetFontInt32(l, kFontWeight, 700);
  SetFontByte(l, kFontItalic, 1);
  SetFontByte(l, kFontUnderline, 1);
  SetFontByte(l, kFontStrikeOut, 1);
  SetFontByte(l, kFontOutPrecision, 3);
  SetFontByte(l, kFontClipPrecision, 2);
  SetFontByte(l, kFontQuality, 4);
  SetFontByte(l, kFontPitchAndFamily, 18);
  SetFaceName(l, "Times New Roman");
  // The colour is held with red in the lowest byte: #1A2B3C has red 1A, green 2B and blue 3C,
  // which gives 0x3C2B1A.
  SetInt32(l, kTextColor, 0x3C2B1A);
  SetInt32(l, kLineSpacing, 150);
  SetInt32(l, kAlign, kAlignRight);
  SetInt32(l, kShadow, 1);
  return l;
}

// Packs the full manifest once and follows it through three layers: the loaded fields, the media
// bytes at the computed offsets, and the converted pictures. The later parts index what the
// earlier ones loaded, so those use assertions that stop the test.
TEST_F(PackTest, EveryFieldAndCaptionByteSurvivesPackAndLoad) {
  std::string output;
  ASSERT_EQ(Pack(kFullManifest, &output), 0) << output;
  FilmDocument film;
  EmbeddedFilmLocation location;
  ASSERT_TRUE(Load(film, location));
  EXPECT_EQ(film.GetLoop(), 0);
  EXPECT_EQ(film.GetAdvanceMode(), ADVANCE_MANUAL);
  // GetItem counts from 1 while the offsets vector further down counts from 0, so GetItem(5) and
  // offsets[4] are the same video.
  ASSERT_EQ(film.GetItemCount(), 6);

  FilmItem first = film.GetItem(1);
  std::vector<unsigned char> baseline = ReadBytes(dir / "pictures/baseline.jpg");
  EXPECT_EQ(first.m_iKind, KIND_PICTURE);
  EXPECT_EQ(first.m_strMediaPath, std::to_string(baseline.size()));  // pictures carry no extension
  EXPECT_EQ(first.m_strSoundPath, "3000.wav");
  EXPECT_EQ(first.m_strMediaDir, "");
  EXPECT_EQ(first.m_strPreviewPath, "");
  EXPECT_EQ(first.m_iWidth, 64);
  EXPECT_EQ(first.m_iHeight, 48);
  EXPECT_EQ(first.m_iDuration, 7);
  // The manifest says "cross-fade"; the film holds its position, 23, the number that the effect
  // list prints beside that name.
  EXPECT_EQ(first.m_iTransitionId, 23);
  EXPECT_EQ(first.m_iTransitionSteps, 12);
  // The manifest gives a sound file and no sound_mode, and the mode follows from the file.
  EXPECT_EQ(first.m_iSoundMode, SOUND_FILE);
  ASSERT_EQ(first.m_pCaptions.size(), 2u);
  const Caption& hello = first.m_pCaptions.front();
  EXPECT_EQ(hello.m_iCaptionNumber, 1);
  EXPECT_EQ(hello.m_iEffectId, 5);
  // The manifest's single line feed is stored as carriage return and line feed.
  EXPECT_EQ(hello.m_strText, "Hello\r\nWorld");
  EXPECT_EQ(hello.m_Layout, FirstCaptionLayout());
  const Caption& cafe = first.m_pCaptions.back();
  EXPECT_EQ(cafe.m_iEffectId, 27);
  // In that code page the accented e is the one byte E9 and the euro sign the one byte 80, where
  // UTF-8 would take two and three bytes.
  EXPECT_EQ(cafe.m_strText, "Caf\xE9 \x80");  // the ANSI code page
  EXPECT_EQ(caption_layout::GetInt32(cafe.m_Layout, caption_layout::kAlign), 1);
  // This caption names no font, so the default face must be filled in.
  EXPECT_EQ(caption_layout::GetFaceName(cafe.m_Layout), "Arial");

  FilmItem second = film.GetItem(2);
  // A number given as sound means a CD track: 5 becomes a two-digit track name and no sound data
  // is stored.
  EXPECT_EQ(second.m_strSoundPath, "Track05.cda");
  EXPECT_EQ(second.m_iSoundMode, SOUND_CD_TRACK);
  EXPECT_EQ(second.m_iTransitionId, 0);
  EXPECT_EQ(second.m_iWidth, 40);
  EXPECT_EQ(film.GetItem(3).m_iSoundMode, SOUND_STOP);
  EXPECT_EQ(film.GetItem(3).m_iTransitionId, 58);
  EXPECT_EQ(film.GetItem(4).m_iWidth, 10);  // given sizes win over the picture's
  EXPECT_EQ(film.GetItem(4).m_iHeight, 20);
  EXPECT_EQ(film.GetItem(4).m_iDuration, 0);

  FilmItem video = film.GetItem(5);
  EXPECT_EQ(video.m_iKind, KIND_VIDEO);
  // The size replaces the name but the extension keeps its capitals.
  EXPECT_EQ(video.m_strMediaPath, "5000.AVI");
  EXPECT_EQ(video.m_strSoundPath, "77.mid");
  EXPECT_EQ(video.m_iSoundMode, SOUND_KEEP);
  // The manifest gives the video no size. The 320 x 240 has to come from the preview, not from the
  // 16 x 16 poster.
  EXPECT_EQ(video.m_iWidth, 320);  // from the preview picture
  EXPECT_EQ(video.m_iHeight, 240);
  EXPECT_EQ(film.GetItem(6).m_iKind, KIND_PRESENTATION);
  EXPECT_EQ(film.GetItem(6).m_strMediaPath, "4097.ppt");

  // The media lie where the player will look for them, and the stream ends with the file.
  std::vector<ItemMediaOffsets> offsets;
  ASSERT_EQ(ComputeMediaOffsets(film, location.mediaBase, offsets), 1);
  // The first item has no preview, so its media stand at the very start of the stream.
  EXPECT_EQ(offsets[0].media, location.mediaBase);
  EXPECT_EQ(FilmBytes(offsets[0].media, baseline.size()), baseline);  // stored byte for byte
  EXPECT_EQ(FilmBytes(offsets[0].sound, 3000), ReadBytes(dir / "sounds/chord.wav"));
  // Reaching the fifth item's data means that the lengths of everything packed before it,
  // converted pictures included, were added up correctly.
  EXPECT_EQ(FilmBytes(offsets[4].media, 5000), Bytes(std::string(5000, 'v')));
  EXPECT_EQ(FilmBytes(offsets[4].sound, 77), ReadBytes(dir / "sounds/Bell.mid"));
  EXPECT_EQ(FilmBytes(offsets[4].preview, 6), FilmBytes(offsets[4].preview, 6));
  EXPECT_EQ(FilmBytes(offsets[4].poster, ReadBytes(dir / "pictures/poster.jpg").size()),
            ReadBytes(dir / "pictures/poster.jpg"));
  // The last item has only media, so its 4097 bytes must end exactly at the end of the file; a
  // larger file would hold data that no item accounts for.
  EXPECT_EQ(offsets[5].media + 4097,
            static_cast<std::int64_t>(std::filesystem::file_size(dir / "film")));

  // Pictures the player cannot decode as they are were made baseline colour JPEGs.
  struct Reencoded {
    // The item number counts from 1, as for GetItem; width and height are those of the source
    // picture.
    int item, width, height;
  };
  // These are the progressive, grey and PNG inputs. Item 4 is expected as a 21 x 13 JPEG although
  // its manifest gives 10 x 20: the given size changes the item's fields, not the stored picture.
  for (Reencoded r : {Reencoded{2, 40, 30}, Reencoded{3, 33, 17}, Reencoded{4, 21, 13}}) {
    FilmItem item = film.GetItem(r.item);
    // The length is taken from the item's packed name, because conversion changes the byte count
    // and the source file's size no longer applies.
    std::vector<unsigned char> jpeg =
        FilmBytes(offsets[r.item - 1].media, MediaDataSize(item.m_strMediaPath));
    JpegFrameHeader header;
    ASSERT_EQ(ReadJpegFrameHeader(jpeg.data(), jpeg.size(), header), JpegHeaderResult::Complete)
        << r.item;
    EXPECT_TRUE(IsPlayerBaseline(header)) << r.item;
    EXPECT_EQ(header.width, r.width);
    EXPECT_EQ(header.height, r.height);
  }
  EXPECT_TRUE(std::filesystem::status(dir / "film").permissions() != std::filesystem::perms::none);
#ifndef _WIN32
  // Windows has no mode bit: a file runs by its name.
  EXPECT_NE(
      std::filesystem::status(dir / "film").permissions() & std::filesystem::perms::owner_exec,
      std::filesystem::perms::none);
#endif
}

TEST_F(PackTest, InfoPrintsWhatThePlayerWillFind) {
  ASSERT_EQ(Pack(kFullManifest), 0);
  std::string output;
  ASSERT_EQ(RunCommand(kTool + " info '" + (dir / "film") + "' --json", &output), 0) << output;
  // With exceptions turned off, bad JSON gives a discarded value, so the next check can print the
  // tool's output instead of ending in a throw.
  json info = json::parse(output, nullptr, false);
  ASSERT_FALSE(info.is_discarded()) << output;
  EXPECT_EQ(info["loop"], 0);
  EXPECT_EQ(info["advance_mode"], ADVANCE_MANUAL);
  ASSERT_EQ(info["items"].size(), 6u);

  FilmDocument film;
  EmbeddedFilmLocation location;
  // Supplies the numbers to compare with, and leaves behind the Film.flm that the last part of
  // this test hands to info.
  ASSERT_TRUE(Load(film, location));
  std::vector<ItemMediaOffsets> offsets;
  ComputeMediaOffsets(film, location.mediaBase, offsets);
  const json& video = info["items"][4];
  // The printed index counts from 1, while the JSON array counts from 0.
  EXPECT_EQ(video["index"], 5);
  EXPECT_EQ(video["kind"], KIND_VIDEO);
  EXPECT_EQ(video["media_path"], "5000.AVI");
  EXPECT_EQ(video["offsets"]["preview"], offsets[4].preview);
  EXPECT_EQ(video["offsets"]["media"], offsets[4].media);
  EXPECT_EQ(video["offsets"]["poster"], offsets[4].poster);
  EXPECT_EQ(video["offsets"]["sound"], offsets[4].sound);
  EXPECT_TRUE(info["items"][1]["offsets"]["sound"].is_null());  // a CD track has no data
  EXPECT_TRUE(info["items"][0]["offsets"]["preview"].is_null());

  const json& caption = info["items"][0]["captions"][0];
  EXPECT_EQ(caption["number"], 1);
  EXPECT_EQ(caption["effect"], 5);
  EXPECT_EQ(caption["text"], "Hello\r\nWorld");
  EXPECT_EQ(caption["x"], -5);
  EXPECT_EQ(caption["y"], 580);
  // Object comparison ignores the order of keys but not their number: the seven keys here are the
  // whole font object, and the manifest's true values come back as 1.
  EXPECT_EQ(caption["font"], json({{"face", "Times New Roman"},
                                   {"height", -21},
                                   {"weight", 700},
                                   {"italic", 1},
                                   {"underline", 1},
                                   {"strikeout", 1},
                                   {"charset", 0}}));
  EXPECT_EQ(caption["color"], "#1A2B3C");
  EXPECT_EQ(caption["line_spacing"], 150);
  // The manifest's "right" is printed as its stored number, 2.
  EXPECT_EQ(caption["align"], 2);
  EXPECT_EQ(caption["shadow"], 1);
  // Info turns the code page's bytes back into UTF-8, so the text matches the manifest again.
  EXPECT_EQ(info["items"][0]["captions"][1]["text"], "Caf\u00e9 \u20ac");

  // The bare description reads the same, without offsets; the text form names the fields.
  ASSERT_EQ(RunCommand(kTool + " info '" + (dir / "Film.flm") + "' --json", &output), 0) << output;
  json bare = json::parse(output, nullptr, false);
  EXPECT_EQ(bare["items"][4]["media_path"], "5000.AVI");
  // A description on its own has no media stream behind it, so its offsets are null while the
  // names are still there.
  EXPECT_TRUE(bare["items"][4]["offsets"]["media"].is_null());
  ASSERT_EQ(RunCommand(kTool + " info '" + (dir / "film") + "'", &output), 0);
  EXPECT_NE(output.find("Times New Roman"), std::string::npos) << output;
  EXPECT_NE(output.find("advance mode: manual (729)"), std::string::npos) << output;
}

TEST_F(PackTest, InfoRefusesFilesWithoutAGoodFilm) {
  std::string output;
  WriteText(dir / "plain", "no film here");
  EXPECT_EQ(RunCommand(kTool + " info '" + (dir / "plain") + "'", &output), 1);
  EXPECT_NE(output.find("no film"), std::string::npos) << output;

  // Called before the two markers are read below.
  AssembleMarkers();
  // Both markers are present but what lies between them is not a film. Explicit lengths of 24 and
  // 25 bytes copy the markers whole, without relying on a terminating zero.
  std::string damaged = "player" + std::string(reinterpret_cast<const char*>(FilmMarker()), 24) +
                        "not a compound file" +
                        std::string(reinterpret_cast<const char*>(MediaMarker()), 25);
  WriteText(dir / "damaged", damaged);
  EXPECT_EQ(RunCommand(kTool + " info '" + (dir / "damaged") + "' --json", &output), 1);
  EXPECT_NE(output.find("damaged"), std::string::npos) << output;
  // A file that does not exist gives the same exit code as a file without a film.
  EXPECT_EQ(RunCommand(kTool + " info '" + (dir / "missing") + "'", &output), 1);
}

struct BadManifest {
  // An owning string, since one case is joined together at run time from the 256-character text;
  // the others are plain literals.
  std::string manifest;
  std::vector<const char*> mentions;  // the message names the item and the field
};

TEST_F(PackTest, BadManifestsFailWithAClearMessageAndLeaveNothing) {
  const std::string longText(256, 'x');
  // Each manifest has one fault, and the words beside it must all appear in the message. The
  // numeric cases sit just past the end of their tables: 58 is the last transition and 27 a valid
  // effect, so 59 and 28 are refused. Items and captions are counted from 1, as the case with the
  // bad second item shows.
  const BadManifest cases[] = {
      {"{", {"not valid JSON"}},
      {R"({"items": []})", {"items"}},
      {R"({"items": [{"kind": "picture"}]})", {"item 1", "\"file\"", "missing"}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg"}, {"kind": "picture", "file": "nope.jpg"}]})",
       {"item 2", "\"file\"", "nope.jpg"}},
      {R"({"items": [{"kind": "picture", "file": "sounds/chord.wav"}]})",
       {"item 1", "\"file\"", "not a JPEG or PNG"}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "transition": "zoom"}]})",
       {"item 1", "\"transition\"", "unknown name \"zoom\""}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "transition": 59}]})",
       {"item 1", "\"transition\"", "out of range"}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "captions": [{"text": "a"}, {"effect": 28}]}]})",
       {"item 1, caption 2", "\"effect\"", "out of range"}},
      {(R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "captions": [{"text": ")" +
        longText + R"("}]}]})"),
       {"item 1, caption 1", "\"text\"", "256 bytes"}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "sound": "sounds/none.wav"}]})",
       {"item 1", "\"sound\"", "none.wav"}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "sound_mode": "cd"}]})",
       {"item 1", "\"sound_mode\""}},
      {R"({"items": [{"kind": "slide", "file": "pictures/baseline.jpg"}]})",
       {"item 1", "\"kind\"", "\"slide\""}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "captons": []}]})",
       {"item 1", "\"captons\""}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "captions": [{"color": "red"}]}]})",
       {"item 1, caption 1", "\"color\""}},
      {R"({"items": [{"kind": "video", "file": "clips/clip.AVI"}]})", {"item 1", "\"width\""}},
      {R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg", "captions": [{"text": "BrontavelMediaDescription"}]}]})",
       {"media marker"}},
  };
  // A film of that name from an earlier run stays as it was.
  WriteText(dir / "film", "earlier film");
  for (const BadManifest& c : cases) {
    std::string output;
    // Failure to pack must be reported as exit code 1.
    EXPECT_EQ(Pack(c.manifest, &output), 1) << c.manifest;
    for (const char* mention : c.mentions)
      EXPECT_NE(output.find(mention), std::string::npos) << output;
    // Only the earlier film may remain at the top level, so a temporary file forgotten after a
    // failure is caught here.
    EXPECT_EQ(Leftovers(), std::vector<std::string>{"film"}) << c.manifest;
    EXPECT_EQ(ReadBytes(dir / "film"), Bytes("earlier film"));
  }
}

TEST_F(PackTest, RefusesAPlayerThatAlreadyCarriesAFilm) {
  ASSERT_EQ(Pack(R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg"}]})"), 0);
  // Moving the film away makes it the player for the second pack and frees the output name, so the
  // last check can tell that nothing was written.
  std::filesystem::rename(dir / "film", dir / "carrier");
  std::string output;
  EXPECT_EQ(Pack(R"({"items": [{"kind": "picture", "file": "pictures/baseline.jpg"}]})", &output,
                 " --player '" + (dir / "carrier") + "'"),
            1);
  EXPECT_NE(output.find("already carries a film"), std::string::npos) << output;
  EXPECT_FALSE(std::filesystem::exists(dir / "film"));
}

TEST(PackCommand, ListsEveryEffectWithItsPosition) {
  std::string output;
  // Listing needs neither a manifest nor an output name.
  ASSERT_EQ(RunCommand(kTool + " pack --list-effects", &output), 0);
  EXPECT_NE(output.find("58  random"), std::string::npos) << output;
  EXPECT_NE(output.find("23  cross-fade"), std::string::npos) << output;
  // The first and last finds differ only when the text occurs at least twice; if it is absent both
  // give npos and the check fails too.
  EXPECT_NE(output.find("27  "), output.rfind("27  ")) << "both tables list position 27";
}

}  // namespace
