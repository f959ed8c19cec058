// The host window's message table and clean-up, on a desktop of the test's own (the real one is
// exercised end to end under Xvfb).
#include "app/host_window.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/key_state.h"
#include "player/player_window.h"
#include "tests/support/scratch_dir.h"

namespace {

namespace fs = std::filesystem;

// Checks the host window without a display, by sending it messages and looking at what they leave
// behind. TestDesktop stands in for the screen: it keeps the windows in a stack with the front one
// first, counts cursor calls and ignores the rest. The fixture adds a scratch directory, a message
// queue on a manual clock, a document and the unpack setting. A test builds a HostWindow from
// these, then reads the window stack, the cursor count, the queue or the files on disk.
class TestDesktop final : public platform::DesktopWindow,
                          platform::FramePresenter,
                          platform::EventSource {
 public:
  TestDesktop() : m_surface(1024, 768) {}
  int Width() const override { return 1024; }
  int Height() const override { return 768; }
  platform::Surface& BackingSurface() override { return m_surface; }
  platform::FramePresenter& Presenter() override { return *this; }
  void SetTitle(const char*) override {}
  void SetIcon(const platform::Surface&) override {}
  // A running count, not a flag: hiding takes one off and showing adds one. From 0, the player's
  // start gives -1 and its end brings back 0.
  int ShowCursor(bool show) override { return m_cursor += show ? 1 : -1; }
  void KeepScreenSaverOff(bool) override {}
  void BringToFront(platform::MessageTarget* window) override {
    // Taken out first, so that raising a window already in the stack moves it and does not list it
    // twice.
    Remove(window);
    m_stack.insert(m_stack.begin(), window);
  }
  void Remove(platform::MessageTarget* window) override { std::erase(m_stack, window); }
  platform::MessageTarget* Front() const override {
    return m_stack.empty() ? nullptr : m_stack.front();
  }
  platform::EventSource& Events() override { return *this; }
  void PresentNow() override {}
  void PresentFrame() override {}
  void WaitForEvents(int) override {}
  void Wake() override {}

  int m_cursor = 0;

 private:
  platform::Surface m_surface;
  std::vector<platform::MessageTarget*> m_stack;
};

class HostWindowTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(m_dir.ok());
    fs::create_directory(m_dir.path() / "run");
    m_setting.strTempDir = (m_dir.path() / "run").string() + "/";
  }
  // The messages the queue holds now, and whether a quit request is among them.
  bool QuitPending() {
    platform::Message message;
    // The loop empties the queue, so a call answers only for messages posted since the last one.
    // Tests also use this to start the next step with an empty queue.
    bool quit = false;
    while (m_queue.PeekMessage(&message)) quit = quit || message.message == platform::kMessageQuit;
    return quit;
  }
  fs::path File(const std::string& relative, const std::string& text = "x") {
    fs::path path = m_dir.path() / relative;
    fs::create_directories(path.parent_path());
    test_support::WriteText(path.string(), text);
    return path;
  }

  test_support::ScratchDir m_dir;
  platform::ManualClock m_clock;
  // Holds on to m_clock, so it has to be declared after it.
  platform::MessageQueue m_queue{m_clock};
  TestDesktop m_desktop;
  FilmDocument m_document;
  UnpackSetting m_setting;
};

TEST_F(HostWindowTest, ScreenSaverCommandIsSwallowedAndCloseTakesItsDefaultCourse) {
  HostWindow host(m_queue, m_desktop, m_document, m_setting, "/nonexistent");
  m_desktop.BringToFront(&host);
  // In the Windows convention the low four bits of a system command are not part of its number, so
  // the command with 2 added must give 0 as well.
  for (uintptr_t command : {platform::kSysCommandScreenSave, platform::kSysCommandScreenSave | 2}) {
    EXPECT_EQ(platform::MessageQueue::Send(&host, platform::kMessageSysCommand, command), 0);
  }
  for (uint32_t message : {platform::kMessageMouseMove, platform::kMessageLeftButtonDown,
                           platform::kMessageLeftButtonUp, platform::kMessageCommand}) {
    EXPECT_EQ(platform::MessageQueue::Send(&host, message), 0);
  }
  EXPECT_EQ(platform::MessageQueue::Send(&host, platform::kMessageKeyDown, platform::kKeyLeft), 0);
  EXPECT_FALSE(QuitPending());
  EXPECT_EQ(m_desktop.Front(), &host);
  platform::MessageQueue::Send(&host, platform::kMessageSysCommand, 0xF020);  // minimise
  EXPECT_FALSE(QuitPending());
  platform::MessageQueue::Send(&host, platform::kMessageSysCommand, platform::kSysCommandClose);
  EXPECT_TRUE(QuitPending());
  EXPECT_EQ(m_desktop.Front(), nullptr);
}

TEST_F(HostWindowTest, KeysOtherThanEscapeGoToThePlayerWindowInFront) {
  HostWindow host(m_queue, m_desktop, m_document, m_setting, "/nonexistent");
  m_desktop.BringToFront(&host);
  host.StartPlayer();
  ASSERT_NE(host.Player(), nullptr);
  EXPECT_EQ(m_desktop.Front(), host.Player());
  EXPECT_EQ(m_desktop.m_cursor, -1);
  // Puts the host back in front, so that the next key shows the player being raised again and not
  // merely still lying there.
  m_desktop.BringToFront(&host);
  platform::MessageQueue::Send(&host, platform::kMessageKeyDown, platform::kKeyRight, 0x4D0001);
  EXPECT_EQ(m_desktop.Front(), host.Player());
  EXPECT_FALSE(QuitPending());
  platform::MessageQueue::Send(&host, platform::kMessageKeyDown, platform::kKeyEscape);
  EXPECT_EQ(host.Player(), nullptr);
  EXPECT_EQ(m_desktop.m_cursor, 0);
  // QuitPending emptied the queue before Escape was sent, so the first message found here comes
  // from Escape: a close request, not yet a quit.
  platform::Message message;
  ASSERT_TRUE(m_queue.PeekMessage(&message));
  EXPECT_EQ(message.message, platform::kMessageClose);
}

TEST_F(HostWindowTest, CleanUpDeletesOnlyWhatUnpackingPutIntoTheRunDirectory) {
  fs::path run = m_dir.path() / "run";
  struct Case {
    int kind;
    std::string media;
    std::string sound;
    int soundMode;
    bool mediaGoes;
    bool soundGoes;
  };
  // What decides is the kind of item, the sound mode and the place of the file. The deck in the
  // run directory goes, while its sound elsewhere stays; a CD track's file stays even inside the
  // run directory. The last case has two paths that begin with the run directory yet must stay:
  // one lies in a subdirectory, the other leads out again through "..".
  std::vector<Case> cases = {
      // A picture's field never names a file it may delete, even one in the run directory.
      {KIND_PICTURE, File("run/4096").string(), File("run/12090.wav").string(), SOUND_FILE, false,
       true},
      {KIND_VIDEO, File("run/clip.avi").string(), "", SOUND_KEEP, true, false},
      {KIND_PRESENTATION, File("run/deck.ppt").string(), File("elsewhere.wav").string(), SOUND_FILE,
       true, false},
      {KIND_VIDEO, File("clip.avi").string(), File("run/track02.cda").string(), SOUND_CD_TRACK,
       false, false},
      {KIND_VIDEO, (run / "sub" / "clip.avi").string(), (run / ".." / "outside.wav").string(),
       SOUND_FILE, false, false},
  };
  // The last case builds its paths by hand, so its two files are made here; without them the
  // checks that they survive would fail.
  File("run/sub/clip.avi");
  File("outside.wav");
  for (const Case& c : cases) {
    FilmItem item;
    item.m_iKind = c.kind;
    item.m_strMediaPath = c.media;
    item.m_strSoundPath = c.sound;
    item.m_iSoundMode = c.soundMode;
    m_document.AddItem(item);
  }
  HostWindow host(m_queue, m_desktop, m_document, m_setting, "/nonexistent");
  host.DeleteUnpackedFiles();
  for (const Case& c : cases) {
    // An empty path stands for an item without that file, as with the sound of the first clip, and
    // has nothing to check.
    if (!c.media.empty()) {
      EXPECT_EQ(fs::exists(c.media), !c.mediaGoes) << c.media;
    }
    if (!c.sound.empty()) {
      EXPECT_EQ(fs::exists(c.sound), !c.soundGoes) << c.sound;
    }
  }
  EXPECT_TRUE(fs::exists(m_dir.path() / "outside.wav"));
  EXPECT_TRUE(fs::exists(run / "sub" / "clip.avi"));
}

}  // namespace
