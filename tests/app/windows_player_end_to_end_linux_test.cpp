// The Windows build as a Windows user meets it, driven from Linux: `brontavel.exe pack` under Wine
// makes the film, the film executable runs under Wine in a real window on the test's own Xvfb,
// and the screen, the exit code and the temporary directory are read from outside. The Windows
// build is found through BRONTAVEL_WINDOWS_BUILD (set by `make test-windows`); under CI a missing
// build fails.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/app/player_session.h"
#include "tests/support/run_command.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;
using player_test::Near;
using player_test::PlayerRun;
using player_test::Rgb;
using player_test::StageCentre;
using player_test::WaitFor;

const Rgb kRed = {220, 30, 30};
const Rgb kBlue = {30, 40, 210};
const Rgb kBlack = {0, 0, 0};
const Rgb kWhite = {255, 255, 255};

// The Wine prefix of this program, made fresh once for all its cases.
class WindowsBuild {
 public:
  static WindowsBuild& Get() {
    static WindowsBuild build;
    return build;
  }
  const std::string& Problem() const { return m_problem; }
  std::string Tool() const { return Wine() + " " + Quote(m_bin + "/brontavel.exe"); }
  std::string Player() const { return m_bin + "/brontavel-player.exe"; }
  std::string Folder() const { return fs::path(m_bin).parent_path().string(); }
  std::string Wine() const {
    return Quote(std::string(BRONTAVEL_SOURCE_DIR) + "/scripts/wine-run");
  }
  // The folders that GetTempPathA gives the prefix's users.
  std::vector<fs::path> TempFolders() const {
    std::vector<fs::path> found;
    std::error_code ec;
    for (const auto& user : fs::directory_iterator(m_prefix / "drive_c/users", ec)) {
      if (fs::is_directory(user.path() / "Temp", ec)) found.push_back(user.path() / "Temp");
    }
    return found;
  }

 private:
  static std::string Quote(const std::string& text) { return "'" + text + "'"; }

  WindowsBuild() {
    const char* build = std::getenv("BRONTAVEL_WINDOWS_BUILD");
    if (build == nullptr || *build == '\0') {
      m_problem = "BRONTAVEL_WINDOWS_BUILD is not set";
      return;
    }
    m_bin = fs::absolute(fs::path(build) / "bin").string();
    for (const char* program : {"brontavel.exe", "brontavel-player.exe"}) {
      if (!fs::exists(fs::path(m_bin) / program)) {
        m_problem = m_bin + "/" + program + " is missing";
        return;
      }
    }
    m_prefix = fs::absolute(fs::path(build) / "wine-prefix-end-to-end");
    std::error_code ec;
    fs::remove_all(m_prefix, ec);
    setenv("BRONTAVEL_WINEPREFIX", m_prefix.c_str(), 1);
    setenv("WINEPREFIX", m_prefix.c_str(), 1);
    // The prefix is made here, not in the first case's run (wineboot takes seconds); then one
    // lasting wineserver, and Wine's own processes started with no output of ours to hold open.
    std::string output;
    const std::string quiet = " </dev/null >/dev/null 2>&1";
    if (test_support::RunCommand(Wine() + " cmd /c exit 0" + quiet + " && wineserver -w",
                                 &output) != 0 ||
        test_support::RunCommand("wineserver -p" + quiet, &output) != 0 ||
        test_support::RunCommand(Wine() + " cmd /c exit 0" + quiet, &output) != 0) {
      m_problem = "Wine did not start: " + output;
      return;
    }
    m_server = true;
  }
  ~WindowsBuild() {
    if (m_server) test_support::RunCommand("wineserver -k");
  }

  std::string m_problem;
  bool m_server = false;
  std::string m_bin;
  fs::path m_prefix;
};

class WindowsPlayerEndToEnd : public ::testing::Test {
 protected:
  void SetUp() override {
    REQUIRE_TOOL("Xvfb");
    REQUIRE_TOOL("xdotool");
    REQUIRE_TOOL("import");
    REQUIRE_TOOL("cjpeg");
    REQUIRE_TOOL("wine");
    ASSERT_TRUE(player_test::VirtualDisplay::Get().ok()) << "Xvfb did not start";
    const std::string& problem = WindowsBuild::Get().Problem();
    if (!problem.empty()) {
      if (test_support::InCi()) FAIL() << "the Windows build is needed: " << problem;
      GTEST_SKIP() << problem;
    }
    ASSERT_TRUE(m_dir.ok());
    fs::create_directory(m_dir.path() / "tmp");
    m_red = player_test::SolidJpeg(m_dir.path(), "red", kRed);
    m_blue = player_test::SolidJpeg(m_dir.path(), "blue", kBlue);
    ASSERT_FALSE(m_red.empty() || m_blue.empty());
  }

  // The film executable of a manifest, packed by the Windows tool onto the Windows player.
  std::string Pack(const std::string& manifest, const std::string& name = "film.exe") {
    std::string output;
    const WindowsBuild& build = WindowsBuild::Get();
    std::string film = player_test::PackFilmWith(build.Tool(), build.Player(), m_dir.path(),
                                                 manifest, name, &output);
    EXPECT_FALSE(film.empty()) << output;
    return film;
  }

  // A launcher for PlayerRun: the film under Wine, its process the player's own (exec), so that
  // its exit code and signals are the player's.
  std::string Launcher(const std::string& film) {
    const fs::path path = m_dir.path() / ("run-" + fs::path(film).filename().string() + ".sh");
    std::ofstream(path) << "#!/bin/sh\nexec " << WindowsBuild::Get().Wine() << " '" << film
                        << "' </dev/null >/dev/null\n";
    fs::permissions(path, fs::perms::owner_all);
    return path.string();
  }

  // The player's private folders left in the prefix's temporary folders.
  static std::vector<fs::path> LeftInTemp() {
    std::vector<fs::path> left;
    std::error_code ec;
    for (const fs::path& temp : WindowsBuild::Get().TempFolders()) {
      for (const auto& entry : fs::directory_iterator(temp, ec)) {
        if (entry.path().filename().string().rfind("brontavel-", 0) == 0)
          left.push_back(entry.path());
      }
    }
    return left;
  }

  // A black screen is also what comes before the player's window: keys wait for the window.
  static bool WindowUp() {
    return WaitFor(
        [] { return player_test::Xdotool("search --onlyvisible --class . >/dev/null") == 0; },
        60000);
  }

  void EscapeAndExpectCleanExit(PlayerRun& run) {
    EXPECT_TRUE(WindowUp()) << run.Stderr();
    player_test::Xdotool("key Escape");
    EXPECT_EQ(run.WaitExit(20000), 0) << run.Stderr();
    EXPECT_TRUE(LeftInTemp().empty());
  }

  std::string PictureItem(const std::string& file, const std::string& extra = "") {
    return "{\"kind\": \"picture\", \"file\": \"" + file + "\", \"steps\": 2" + extra + "}";
  }
  std::string Film(const std::string& advance, const std::vector<std::string>& items) {
    std::string joined;
    for (const std::string& item : items) joined += (joined.empty() ? "" : ", ") + item;
    return "{\"loop\": false, \"advance\": \"" + advance + "\", \"items\": [" + joined + "]}";
  }
  fs::path Tmp() const { return m_dir.path() / "tmp"; }

  test_support::ScratchDir m_dir;
  std::string m_red, m_blue;
};

TEST_F(WindowsPlayerEndToEnd, FirstPictureComesOnAtTheStageCentreAndEscapeEndsTheRunCleanly) {
  const std::string film = Pack(Film("manual", {PictureItem(m_red), PictureItem(m_blue)}));
  ASSERT_FALSE(film.empty());
  PlayerRun run(Launcher(film), Tmp());
  ASSERT_TRUE(run.Started());
  // The first item has come on once its transition ended.
  ASSERT_TRUE(run.WaitShown(1, 60000)) << run.Stderr();
  EXPECT_TRUE(WaitFor([] { return Near(StageCentre(), kRed); }, 5000));
  // The whole stage (800 x 600 in the middle of the screen) shows the picture, the rest is black.
  EXPECT_GE(player_test::CountNear(112 + 300, 84 + 225, 200, 150, kRed), 200 * 150 * 98 / 100);
  EXPECT_TRUE(Near(player_test::PixelAt(30, 300), kBlack, 4));
  // The screenshot of the record.
  test_support::RunCommand("import -window root '" + (m_dir.path() / "first.png").string() +
                           "' && cp '" + (m_dir.path() / "first.png").string() + "' '" +
                           WindowsBuild::Get().Folder() + "/end-to-end-first-picture.png'");
  EXPECT_FALSE(LeftInTemp().empty()) << "the run's private folder is not in GetTempPath's";
  EscapeAndExpectCleanExit(run);
}

// Caption texts are stored in the code page of their font's character set and drawn by GDI in
// that code page: two captions that differ in one character differ on the screen only there, and
// a character of several bytes draws as one glyph.
class WindowsCaptions : public WindowsPlayerEndToEnd {
 protected:
  struct Ink {
    int count = 0;
    int left = 1 << 30, right = -1;
  };
  // The white caption pixels of the caption block, found on a frozen screen once the caption is
  // on.
  Ink CaptionInk(const std::string& text, int charset, const std::string& face) {
    const std::string caption =
        "{\"text\": \"" + text +
        "\", \"effect\": \"half-time\", \"x\": 100, \"y\": 100, "
        "\"color\": \"#FFFFFF\", \"font\": {\"face\": \"" +
        face + "\", \"height\": -80, \"charset\": " + std::to_string(charset) + "}}";
    const std::string film =
        Pack(Film("manual", {PictureItem(m_blue, ", \"captions\": [" + caption + "]")}),
             "caption-" + std::to_string(++m_films) + ".exe");
    Ink ink;
    if (film.empty()) return ink;
    PlayerRun run(Launcher(film), Tmp());
    EXPECT_TRUE(WaitFor([&] { return run.EventCount("captions") >= 1 || run.Exited(); }, 60000))
        << run.Stderr();
    EXPECT_TRUE(run.WaitShown(1, 20000)) << run.Stderr();
    // Columns of the block that hold caption ink.
    const int x = 112 + 100, y = 84 + 100, width = 500, height = 110;
    for (int column = 0; column < width; column += 2) {
      const int count = player_test::CountNear(x + column, y, 2, height, kWhite, 60);
      if (count > 0) {
        ink.count += count;
        ink.left = std::min(ink.left, column);
        ink.right = std::max(ink.right, column + 2);
      }
    }
    EscapeAndExpectCleanExit(run);
    return ink;
  }
  int m_films = 0;
};

TEST_F(WindowsCaptions, AnAccentOfCodePage1252IsDrawnOnItsLetter) {
  const Ink plain = CaptionInk("Cafe", 0, "Arial");
  const Ink accented = CaptionInk("Caf\u00e9", 0, "Arial");
  ASSERT_GT(plain.count, 200) << "no caption drawn";
  // One glyph for the one byte of é: the same advance as the plain e, and more ink (the accent).
  EXPECT_NEAR(accented.right - accented.left, plain.right - plain.left, 8);
  EXPECT_GT(accented.count, plain.count + 20);
}

TEST_F(WindowsCaptions, ShiftJisCharactersOfCodePage932DrawAsOneGlyphEach) {
  // Two full-width characters of 80 pixels: about 160 pixels wide, where the bytes drawn one by
  // one would make four narrow glyphs or question marks.
  const Ink same = CaptionInk("\u65e5\u65e5", 128, "MS Gothic");
  const Ink mixed = CaptionInk("\u65e5\u672c", 128, "MS Gothic");
  ASSERT_GT(same.count, 200) << "no caption drawn";
  EXPECT_GT(same.right - same.left, 110);
  EXPECT_LT(same.right - same.left, 200);
  EXPECT_NEAR(mixed.right - mixed.left, same.right - same.left, 16);
  EXPECT_NE(mixed.count, same.count) << "both texts drew the same glyphs";
}

// A damaged film gives the Windows player the same messages (BRONTAVEL_MESSAGES=stderr) and the
// same clean exit as the Linux player.
class WindowsBadInput : public WindowsPlayerEndToEnd {
 protected:
  // The film's compound file is the last one in the executable: its first 600 bytes spoilt.
  static void SpoilDescription(const std::string& film, const std::string&) {
    std::vector<unsigned char> bytes = test_support::ReadBytes(film);
    std::string text(bytes.begin(), bytes.end());
    std::size_t header = text.rfind("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1");
    ASSERT_NE(header, std::string::npos);
    for (std::size_t i = header; i < header + 600 && i < bytes.size(); ++i) bytes[i] ^= 0x5A;
    test_support::WriteBytes(film, bytes);
  }
  // The first picture's first byte, found through the film's own build's `info --json`.
  static void SpoilFirstPicture(const std::string& film, const std::string& tool) {
    std::string output;
    test_support::RunCommand(tool + " info --json '" + film + "' 2>/dev/null", &output);
    const std::size_t at = output.find("\"media\":");
    ASSERT_NE(at, std::string::npos) << output;
    const long offset = std::stol(output.substr(at + 8));
    std::vector<unsigned char> bytes = test_support::ReadBytes(film);
    ASSERT_GT(offset, 0);
    ASSERT_LT(static_cast<std::size_t>(offset), bytes.size());
    bytes[static_cast<std::size_t>(offset)] = 0;  // no start-of-image marker
    test_support::WriteBytes(film, bytes);
  }
  static void CutTail(const std::string& film, const std::string&) {
    std::vector<unsigned char> bytes = test_support::ReadBytes(film);
    bytes.resize(bytes.size() - 10000);
    test_support::WriteBytes(film, bytes);
  }

  // Both players on the same film, damaged the same way: what each wrote, after Escape.
  static std::string WithoutCarriageReturns(std::string text) {
    text.erase(std::remove(text.begin(), text.end(), '\r'), text.end());
    return text;
  }

  using Damage = void (*)(const std::string& film, const std::string& tool);
  void ExpectTheSameMessages(const std::string& manifest, Damage damage) {
    std::string output;
    const std::string linuxFilm = player_test::PackFilm(m_dir.path(), manifest, &output);
    ASSERT_FALSE(linuxFilm.empty()) << output;
    const std::string windowsFilm = Pack(manifest);
    ASSERT_FALSE(windowsFilm.empty());
    damage(linuxFilm, std::string(BRONTAVEL_BIN_DIR) + "/brontavel");
    damage(windowsFilm, WindowsBuild::Get().Tool());
    if (HasFatalFailure()) return;
    std::string messages[2];
    const std::string launchers[2] = {linuxFilm, Launcher(windowsFilm)};
    for (int i = 0; i < 2; ++i) {
      PlayerRun run(launchers[i], Tmp());
      ASSERT_TRUE(run.Started());
      ASSERT_TRUE(WaitFor([&] { return !run.Exited() && Near(StageCentre(), kBlack, 4); },
                          i == 0 ? 10000 : 60000))
          << run.Stderr();
      // What the film's reading reports comes before the stage stays black; a second look after
      // the window is up catches a message that came later.
      WaitFor([&] { return !run.Stderr().empty(); }, 3000);
      EXPECT_TRUE(WindowUp()) << run.Stderr();
      player_test::Xdotool("key Escape");
      EXPECT_EQ(run.WaitExit(20000), 0) << run.Stderr();
      messages[i] = run.Stderr();
      // The C runtime writes a text stream's line ends as CR LF on Windows.
      if (i == 1) messages[i] = WithoutCarriageReturns(messages[i]);
    }
    EXPECT_EQ(messages[1], messages[0]);
    EXPECT_TRUE(LeftInTemp().empty());
  }
};

TEST_F(WindowsBadInput, DamagedFilmDescription) {
  ExpectTheSameMessages(Film("timed", {PictureItem(m_red), PictureItem(m_blue)}),
                        &SpoilDescription);
}

TEST_F(WindowsBadInput, ItemClaimingMoreBytesThanTheFileHolds) {
  // A wave file's header before 20000 bytes of 8-bit silence, cut off with the film's tail.
  const std::string format("\x10\0\0\0\x01\0\x01\0\x40\x1F\0\0\x40\x1F\0\0\x01\0\x08\0", 20);
  const std::string wave = std::string("RIFF") + std::string("\x44\x4E\x00\x00", 4) + "WAVEfmt " +
                           format + "data" + std::string("\x20\x4E\x00\x00", 4) +
                           std::string(20000, '\x80');
  std::ofstream(m_dir.path() / "tone.wav", std::ios::binary) << wave;
  const std::string sound = ", \"sound\": \"" + (m_dir.path() / "tone.wav").string() + "\"";
  ExpectTheSameMessages(Film("timed", {PictureItem(m_red, sound), PictureItem(m_blue)}), &CutTail);
}

TEST_F(WindowsBadInput, PictureThatDoesNotDecode) {
  ExpectTheSameMessages(Film("manual", {PictureItem(m_red), PictureItem(m_blue)}),
                        &SpoilFirstPicture);
}

}  // namespace
