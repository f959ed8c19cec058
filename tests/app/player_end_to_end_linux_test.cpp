// The player in a real window under Xvfb, run as a user runs it: a film executable made by
// `brontavel pack`, started with no arguments.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/app/player_session.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"
#include "tests/support/test_jpeg.h"

namespace {

using player_test::Near;
using player_test::PlayerRun;
using player_test::Rgb;
using player_test::StageCentre;
using player_test::WaitFor;

// Packs small films, runs them as separate processes on a virtual display and judges them from
// outside. The fixture makes one-colour pictures, a manifest names them and PackFilm turns it into
// an executable that PlayerRun starts with the test's temporary directory. Keys and clicks go in
// through xdotool; what comes back is the list of items shown, the pixels on the screen, the error
// output and the exit code. WaitShown counts showings since the start, not item numbers, so an
// item that comes back counts again. Most runs end with Escape and a check that no run directory
// is left.
const Rgb kRed = {220, 30, 30};
const Rgb kGreen = {30, 200, 40};
const Rgb kBlue = {30, 40, 210};
const Rgb kBlack = {0, 0, 0};
// The caption colour #FAF014 of the caption test, in decimal: FA is 250, F0 is 240 and 14 is 20.
const Rgb kYellow = {250, 240, 20};

class PlayerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("xdotool");
    REQUIRE_TOOL("import");
    REQUIRE_TOOL("cjpeg");
    ASSERT_TRUE(player_test::VirtualDisplay::Get().ok()) << "Xvfb did not start";
    ASSERT_TRUE(m_dir.ok());
    std::filesystem::create_directory(m_dir.path() / "tmp");
    m_red = player_test::SolidJpeg(m_dir.path(), "red", kRed);
    m_green = player_test::SolidJpeg(m_dir.path(), "green", kGreen);
    m_blue = player_test::SolidJpeg(m_dir.path(), "blue", kBlue);
    ASSERT_FALSE(m_red.empty() || m_green.empty() || m_blue.empty());
  }

  // Three pictures red, green, blue with short transitions.
  std::string ThreePictureFilm(const std::string& advance, bool loop, int duration = 0,
                               const std::string& extraFirst = "") {
    std::string items;
    const std::string* files[] = {&m_red, &m_green, &m_blue};
    for (int i = 0; i < 3; ++i) {
      if (i) items += ",";
      // extraFirst goes into the first item's object as it stands, so it must begin with a comma,
      // as in ', "sound": "tone.wav"'. The two steps keep the transitions short.
      items += "{\"kind\": \"picture\", \"file\": \"" + *files[i] +
               "\", \"duration\": " + std::to_string(duration) + ", \"steps\": 2" +
               (i == 0 ? extraFirst : "") + "}";
    }
    std::string manifest = "{\"loop\": " + std::string(loop ? "true" : "false") +
                           ", \"advance\": \"" + advance + "\", \"items\": [" + items + "]}";
    std::string output;
    std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
    EXPECT_FALSE(film.empty()) << output;
    return film;
  }

  std::filesystem::path Tmp() const { return m_dir.path() / "tmp"; }

  // Ends the run with Escape and checks it left nothing behind.
  void EscapeAndExpectCleanExit(PlayerRun& run) {
    player_test::Xdotool("key Escape");
    EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
    EXPECT_TRUE(run.RunDirectories().empty());
  }

  test_support::ScratchDir m_dir;
  std::string m_red, m_green, m_blue;
};

TEST_F(PlayerEndToEnd, TimedFilmAdvancesLoopsAndEndsOnEscape) {
  std::string film = ThreePictureFilm("timed", true);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.Started());
  ASSERT_TRUE(run.WaitShown(5)) << run.Stderr();
  std::vector<int> shown = run.Shown();
  std::vector<int> expected = {1, 2, 3, 1, 2};
  // The film runs on while the list is read, so it may already hold a sixth entry; the first five
  // are compared. WaitShown(5) has made sure that there are that many.
  EXPECT_EQ(std::vector<int>(shown.begin(), shown.begin() + 5), expected);
  EscapeAndExpectCleanExit(run);
}

TEST_F(PlayerEndToEnd, ManualFilmMovesWithPageKeysAndClicksAndEndsAfterItsLastItem) {
  std::string film = ThreePictureFilm("manual", false);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kRed); }, 3000));
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(2));
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  player_test::Xdotool("key Prior");
  ASSERT_TRUE(run.WaitShown(3));
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kRed); }, 3000));
  // The middle of the 1024 by 768 screen. A single click moves a manual film on like Page Down,
  // here from item 1 to item 2.
  player_test::Xdotool("mousemove 512 384 click 1");
  ASSERT_TRUE(run.WaitShown(4));
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(5));
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kBlue); }, 3000));
  // The last item of a film that does not loop: stepping back still works.
  player_test::Xdotool("key Prior");
  ASSERT_TRUE(run.WaitShown(6)) << "Page Up at the end of the film blocked";
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(7));
  // Item 3 is on the stage again, so this step forward has nowhere to go and ends the film. No
  // eighth showing may appear in the list.
  player_test::Xdotool("key Next");
  EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
  std::vector<int> expected = {1, 2, 1, 2, 3, 2, 3};
  EXPECT_EQ(run.Shown(), expected);
  EXPECT_TRUE(run.RunDirectories().empty());
}

TEST_F(PlayerEndToEnd, ManualLoopingFilmGoesBackFromTheFirstItemToTheLast) {
  std::string film = ThreePictureFilm("manual", true);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  player_test::Xdotool("key Prior");
  ASSERT_TRUE(run.WaitShown(2));
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kBlue); }, 3000));
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(3));
  // The loop joins both ends: back from item 1 gives 3, and forward from 3 gives 1 again.
  EXPECT_EQ(run.Shown(), (std::vector<int>{1, 3, 1}));
  EscapeAndExpectCleanExit(run);
}

TEST_F(PlayerEndToEnd, PageUpOnTheFirstItemOfAFilmThatDoesNotLoopDoesNothing) {
  std::string film = ThreePictureFilm("manual", false);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  player_test::Xdotool("key Prior");
  // Waits out the whole 600 milliseconds, since a showing that must not come can only be ruled out
  // by giving it time to come.
  EXPECT_FALSE(run.WaitShown(2, 600));
  // Keys other than the film's own go to the picture view and change nothing here.
  player_test::Xdotool("key Left key a");
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kRed); }, 3000));
  EscapeAndExpectCleanExit(run);
}

TEST_F(PlayerEndToEnd, DoubleClickEndsTheFilm) {
  // The loop keeps the film from ending by itself and the duration of 5 holds the first item, so
  // the exit below can be put down to the double click.
  std::string film = ThreePictureFilm("timed", true, 5);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kRed); }, 3000));
  // Two clicks 80 milliseconds apart, close enough to count as one double click. Single clicks do
  // nothing in a timed film.
  player_test::Xdotool("mousemove 512 384 click --repeat 2 --delay 80 1");
  EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
  EXPECT_TRUE(run.RunDirectories().empty());
}

TEST_F(PlayerEndToEnd, TimedFilmWithoutLoopEndsByItself) {
  std::string film = ThreePictureFilm("timed", false);
  PlayerRun run(film, Tmp());
  EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
  // Read after the exit, when the list can no longer grow, so the whole of it can be compared:
  // three items and no second round.
  EXPECT_EQ(run.Shown(), (std::vector<int>{1, 2, 3}));
  EXPECT_TRUE(run.RunDirectories().empty());
}

TEST_F(PlayerEndToEnd, TerminationSignalsTakeTheEscapePath) {
  std::string film = ThreePictureFilm("timed", true, 5);
  for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
    PlayerRun run(film, Tmp());
    ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
    // One run directory while the player is up gives the check after the exit its meaning; without
    // it, an empty list could also mean that none was ever made.
    EXPECT_EQ(run.RunDirectories().size(), 1u);
    run.Kill(signal);
    // A signal left to its default action would kill the process, so exit code 0 shows that the
    // player caught it and closed down in the normal way.
    EXPECT_EQ(run.WaitExit(), 0) << "signal " << signal << ": " << run.Stderr();
    EXPECT_TRUE(run.RunDirectories().empty()) << "signal " << signal;
  }
}

TEST_F(PlayerEndToEnd, RunKilledOutrightIsClearedByTheNextStart) {
  std::string film = ThreePictureFilm("timed", true, 5);
  // Something of another program's, with a name like ours, that must survive.
  std::filesystem::create_directory(Tmp() / "brontavel-other");
  {
    PlayerRun killed(film, Tmp());
    ASSERT_TRUE(killed.WaitShown(1)) << killed.Stderr();
    // SIGKILL cannot be caught, so the player gets no chance to clean up and its run directory
    // stays for the next start to find.
    killed.Kill(SIGKILL);
    killed.WaitExit();
    EXPECT_EQ(killed.RunDirectories().size(), 1u);
  }
  PlayerRun next(film, Tmp());
  ASSERT_TRUE(next.WaitShown(1)) << next.Stderr();
  std::vector<std::filesystem::path> left = next.RunDirectories();
  // Two would mean that the killed run's directory is still there. The directory brontavel-other
  // is not counted, as the count of one before this start already showed.
  EXPECT_EQ(left.size(), 1u);  // this run's own
  EXPECT_TRUE(std::filesystem::exists(Tmp() / "brontavel-other"));
  EscapeAndExpectCleanExit(next);
}

TEST_F(PlayerEndToEnd, TimedFilmIgnoresPageKeysAndClicksAndKeepsToItsTimer) {
  std::string film = ThreePictureFilm("timed", true, 2);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  player_test::Xdotool("key Next key Prior mousemove 512 384 click 1 key Next");
  // Any of them acting would bring item 2 or 3 on long before the timer does.
  EXPECT_FALSE(run.WaitShown(2, 1200));
  EXPECT_TRUE(Near(StageCentre(), kRed));
  // Two more items have to come on by the timer alone, so the limit leaves room for two durations
  // of 2 seconds and the transitions between.
  ASSERT_TRUE(run.WaitShown(3, 8000)) << run.Stderr();
  EXPECT_EQ(run.Shown(), (std::vector<int>{1, 2, 3}));
  EscapeAndExpectCleanExit(run);
}

TEST_F(PlayerEndToEnd, CaptionComesOnAfterItsStepOverTheBarePicture) {
  // A yellow caption over the blue picture, at a known place on the stage; its effect draws
  // nothing in the first half of the caption step.
  std::string manifest =
      "{\"advance\": \"manual\", \"loop\": false, \"items\": [{\"kind\": \"picture\", "
      "\"file\": \"" +
      m_blue +
      "\", \"steps\": 2, \"captions\": [{\"text\": \"MMMM\", "
      "\"effect\": \"half-time\", \"x\": 100, \"y\": 100, \"color\": \"#FAF014\", "
      "\"font\": {\"face\": \"DejaVu Sans\", \"height\": -96, \"weight\": 700}}]}]}";
  std::string output;
  std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
  ASSERT_FALSE(film.empty()) << output;
  // The caption's block on the screen: the stage starts at (112, 84).
  const int x = 112 + 100, y = 84 + 100, width = 400, height = 120;
  PlayerRun run(film, Tmp());
  // An early exit ends the wait too, so that a player that fails does not use up the full ten
  // seconds. The caption event marks the start of the caption step, before its effect draws.
  ASSERT_TRUE(WaitFor([&] { return run.EventCount("captions") >= 1 || run.Exited(); }, 10000))
      << run.Stderr();
  // Holds the player in the first half of the caption step while the pixels are counted. Left
  // running, it could put the caption up between the two counts.
  run.Freeze();
  int captionBefore = player_test::CountNear(x, y, width, height, kYellow);
  int pictureBefore = player_test::CountNear(x, y, width, height, kBlue);
  run.Continue();
  EXPECT_EQ(captionBefore, 0);
  // The block has 400 * 120 = 48000 pixels, of which 47040 must be blue. A stage still black would
  // pass the check for yellow above, but not this one.
  EXPECT_GE(pictureBefore, width * height * 98 / 100) << "the bare picture is not on the stage";
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  int captionAfter = player_test::CountNear(x, y, width, height, kYellow);
  EXPECT_GT(captionAfter, 2000);
  // At most 26000 of the 48000 pixels may be yellow, which tells letters on the picture from a
  // block filled with the caption colour.
  EXPECT_LT(captionAfter, width * height / 2 + 2000);
  // Nothing of the caption outside its block.
  EXPECT_EQ(player_test::CountNear(112, 84 + 300, 800, 200, kYellow), 0);
  // The stage centre lies at y 384, below the caption's block, which ends at y 304, so it must
  // still show the picture.
  EXPECT_TRUE(Near(StageCentre(), kBlue));
  EscapeAndExpectCleanExit(run);
}

// A picture larger than the screen, green with a red band along its left edge: zoomed in, the
// band shows at the window's left edge, and the arrow keys pan over it.
TEST_F(PlayerEndToEnd, KeypadZoomsAndArrowsPanThePicture) {
  // Wider and higher than the 1024 by 768 screen, so zooming in leaves parts outside the window to
  // pan to. The red band takes the first 20 columns.
  std::string big = MakeTestJpeg(m_dir.path(), "big", 1280, 960, 95, [](int px, int) {
    return px < 20 ? std::array<uint8_t, 3>{220, 30, 30} : std::array<uint8_t, 3>{30, 200, 40};
  });
  ASSERT_FALSE(big.empty());
  std::string manifest =
      "{\"advance\": \"manual\", \"loop\": false, \"items\": [{\"kind\": "
      "\"picture\", \"file\": \"" +
      big + "\", \"steps\": 2}]}";
  std::string output;
  std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
  ASSERT_FALSE(film.empty()) << output;
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  // Left of the stage, which begins at x 112, so this point is black until the picture fills the
  // window. At twice the size the band covers x 0 to 39, and x 30 shows the picture's column 15,
  // which is red.
  auto edge = [] { return player_test::PixelAt(30, 300); };
  ASSERT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  EXPECT_TRUE(Near(edge(), kBlack, 4));  // outside the stage
  // Twice the picture's size fills the window from the picture's top-left corner.
  player_test::Xdotool("key KP_Add");
  EXPECT_TRUE(WaitFor([&] { return Near(edge(), kRed); }, 3000)) << "zoom in";
  player_test::Xdotool("key Right");
  // Green here means that the view has moved by at least 10 pixels, enough to take the 40 pixel
  // band past x 30.
  EXPECT_TRUE(WaitFor([&] { return Near(edge(), kGreen); }, 3000)) << "pan right";
  player_test::Xdotool("key Left");
  EXPECT_TRUE(WaitFor([&] { return Near(edge(), kRed); }, 3000)) << "pan left";
  // Back to the picture's own size, then half of it, centred in the window.
  player_test::Xdotool("key KP_Subtract key KP_Subtract");
  // At half size the picture is 640 pixels wide and starts at x 192, so x 30 is black. At its own
  // size its 1280 pixels would still cover that point, so black proves the second step.
  EXPECT_TRUE(WaitFor([&] { return Near(edge(), kBlack, 4); }, 3000)) << "zoom out";
  EXPECT_TRUE(Near(StageCentre(), kGreen));
  EXPECT_FALSE(run.Exited());
  EscapeAndExpectCleanExit(run);
}

// Where a film gives the player nothing to show, the stage stays black and Escape still ends it.
class PlayerBadInput : public PlayerEndToEnd {
 protected:
  void ExpectBlackUntilEscape(const std::string& executable) {
    PlayerRun run(executable, Tmp());
    ASSERT_TRUE(run.Started());
    // Long enough for a first item to have come on, were there one.
    ASSERT_TRUE(WaitFor([&] { return !run.Exited() && Near(StageCentre(), kBlack, 4); }, 5000));
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
    EXPECT_FALSE(run.Exited()) << run.Stderr();
    EXPECT_TRUE(Near(StageCentre(), kBlack, 4));
    // Input with no item on the stage must neither end the player nor bring it down.
    player_test::Xdotool("mousemove 512 384 click 1 key a");
    EXPECT_FALSE(run.Exited());
    EscapeAndExpectCleanExit(run);
  }

  // The byte offset of the first picture in a film, from `brontavel info --json`.
  long FirstPictureOffset(const std::string& film) {
    std::string output;
    test_support::RunCommand(
        std::string(BRONTAVEL_BIN_DIR) + "/brontavel info --json '" + film + "'", &output);
    // The first "media": belongs to the first item. The quoted name with its colon is 8 characters
    // long, so the number is read from just behind it. Without a match the result is -1, which the
    // caller must check before using it as an index.
    std::size_t at = output.find("\"media\":");
    return at == std::string::npos ? -1 : std::stol(output.substr(at + 8));
  }
};

TEST_F(PlayerBadInput, PlayerWithoutFilm) {
  std::filesystem::path bare = m_dir.path() / "bare-player";
  // The player program alone, with no film packed into it.
  std::filesystem::copy_file(std::string(BRONTAVEL_BIN_DIR) + "/brontavel-player", bare);
  ExpectBlackUntilEscape(bare.string());
}

TEST_F(PlayerBadInput, ClipThatWillNotPlay) {
  // Filler bytes under a clip's name. Packing accepts them, as the check on the film below shows,
  // so the failure has to come when the player tries to play the clip.
  std::ofstream(m_dir.path() / "clip.avi", std::ios::binary) << std::string(3000, '\x42');
  std::string manifest = "{\"items\": [{\"kind\": \"video\", \"file\": \"" +
                         (m_dir.path() / "clip.avi").string() +
                         "\", \"width\": 320, \"height\": 240, \"duration\": 0}]}";
  std::string output;
  std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
  ASSERT_FALSE(film.empty()) << output;
  ExpectBlackUntilEscape(film);
}

TEST_F(PlayerBadInput, FilmLeftEmptyByUnpacking) {
  // No presentation viewer: the only item goes, and the user is told.
  unsetenv("BRONTAVEL_VIEWER");
  std::filesystem::create_directory(m_dir.path() / "config");
  // An empty configuration directory, set before the player starts so that it inherits it, keeps a
  // viewer set up in the user's own configuration out of the test.
  setenv("XDG_CONFIG_HOME", (m_dir.path() / "config").c_str(), 1);
  std::ofstream(m_dir.path() / "deck.ppt") << std::string(3000, 'd');
  std::string manifest = "{\"items\": [{\"kind\": \"presentation\", \"file\": \"" +
                         (m_dir.path() / "deck.ppt").string() +
                         "\", \"width\": 800, \"height\": 600, \"duration\": 0}]}";
  std::string output;
  std::string film = player_test::PackFilm(m_dir.path(), manifest, &output);
  ASSERT_FALSE(film.empty()) << output;
  // With an office suite installed the presentation could find a viewer, and the message waited
  // for below would not come.
  if (test_support::HaveTool("soffice")) GTEST_SKIP() << "a viewer is installed here";
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(WaitFor(
      [&] { return run.Stderr().find("Cannot play PowerPoint file") != std::string::npos; }, 5000))
      << run.Stderr();
  player_test::Xdotool("key Escape");
  EXPECT_EQ(run.WaitExit(), 0) << run.Stderr();
  EXPECT_TRUE(run.RunDirectories().empty());
  unsetenv("XDG_CONFIG_HOME");
}

TEST_F(PlayerBadInput, DamagedFilmDescription) {
  std::string film = ThreePictureFilm("timed", true);
  std::vector<unsigned char> bytes = test_support::ReadBytes(film);
  std::string text(bytes.begin(), bytes.end());
  // The film's compound file is the last one in the executable (the program itself holds the
  // signature too).
  std::size_t header = text.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
  ASSERT_NE(header, std::string::npos);
  // XOR with a value other than 0 changes each byte it touches. The 600 bytes take in the compound
  // file's 512-byte header and the start of what follows; the second condition stops at the end of
  // a shorter file.
  for (std::size_t i = header; i < header + 600 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
  test_support::WriteBytes(film, bytes);
  ExpectBlackUntilEscape(film);
}

TEST_F(PlayerBadInput, ItemClaimingMoreBytesThanTheFileHolds) {
  // A wave file's header before 20000 bytes of 8-bit silence.
  const std::string format("\x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0", 20);
  std::string wave = std::string("RIFF") + std::string("\x44\x4E\x00\x00", 4) + "WAVEfmt " +
                     format + "data" + std::string("\x20\x4E\x00\x00", 4) +
                     std::string(20000, '\x80');
  std::ofstream(m_dir.path() / "tone.wav", std::ios::binary) << wave;
  std::string sound = (m_dir.path() / "tone.wav").string();
  std::string film = ThreePictureFilm("timed", true, 0, ", \"sound\": \"" + sound + "\"");
  ASSERT_FALSE(film.empty());
  std::vector<unsigned char> bytes = test_support::ReadBytes(film);
  // Cut after packing, so the lengths recorded in the film no longer fit the file. The player must
  // then show nothing at all, not just play the first item without its sound.
  bytes.resize(bytes.size() - 10000);
  test_support::WriteBytes(film, bytes);
  ExpectBlackUntilEscape(film);
}

TEST_F(PlayerBadInput, PictureThatDoesNotDecodeIsPassedOver) {
  std::string film = ThreePictureFilm("manual", true);
  long offset = FirstPictureOffset(film);
  // FirstPictureOffset gives -1 when it finds nothing, and that would be a wild index below.
  ASSERT_GT(offset, 0);
  std::vector<unsigned char> bytes = test_support::ReadBytes(film);
  // One byte is overwritten and none added or removed, so the film's offsets and lengths still
  // hold and the damage stays within the first picture.
  bytes[static_cast<std::size_t>(offset)] = 0;  // no start-of-image marker
  test_support::WriteBytes(film, bytes);
  PlayerRun run(film, Tmp());
  ASSERT_TRUE(run.WaitShown(1)) << run.Stderr();
  // The item still counts as a showing, with a black stage in place of its picture, and Page Down
  // moves on from it as usual.
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kBlack, 4); }, 3000));
  player_test::Xdotool("key Next");
  ASSERT_TRUE(run.WaitShown(2)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kGreen); }, 3000));
  EscapeAndExpectCleanExit(run);
}

}  // namespace
