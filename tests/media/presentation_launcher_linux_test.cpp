// The presentation launcher with a viewer of the test's own: the path reaches it as one argument
// whatever it holds, the player waits for it, and the settings decide which viewer runs.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "media/presentation_launcher.h"
#include "platform/message_box.h"
#include "tests/support/scratch_dir.h"

namespace {

class PresentationLauncherTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(dir.ok());
    saved = std::getenv("PATH") ? std::getenv("PATH") : "";
    setenv("XDG_CONFIG_HOME", (dir / "config").c_str(), 1);
    unsetenv("BRONTAVEL_VIEWER");
    // No office suite on this PATH.
    setenv("PATH", dir.path().c_str(), 1);
    platform::SetMessageBoxHook(
        [this](const std::string& text, const std::string&) { boxes.push_back(text); });
    // The viewer writes each argument on a line of its own after a pause, so a launcher that did
    // not wait would find no file.
    viewer = dir / "viewer";
    test_support::WriteText(viewer,
                            "#!/bin/sh\nPATH=/usr/bin:/bin\nsleep 0.2\n"
                            "for a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n");
    chmod(viewer.c_str(), 0755);
    presentation = "talk's \"best\" $(touch pwned) `x`; part 2.ppt";
    test_support::WriteText(dir / presentation, "slides");
    item.m_iKind = KIND_PRESENTATION;
    item.m_strMediaDir = dir.path().string();
    item.m_strMediaPath = presentation;
  }
  void TearDown() override {
    platform::SetMessageBoxHook(nullptr);
    setenv("PATH", saved.c_str(), 1);
    unsetenv("XDG_CONFIG_HOME");
  }
  std::string Args(const std::string& program) {
    std::vector<unsigned char> b = test_support::ReadBytes(program + ".args");
    return std::string(b.begin(), b.end());
  }

  test_support::ScratchDir dir;
  std::string saved, viewer, presentation;
  std::vector<std::string> boxes;
  FilmItem item;
  MediaWindow owner;
};

TEST_F(PresentationLauncherTest, ThePathReachesTheViewerAsOneArgumentAndThePlayerWaits) {
  setenv("BRONTAVEL_VIEWER", (viewer + " --norestore --show").c_str(), 1);
  PresentationLauncher launcher(owner);
  launcher.AttachItem(&item);
  PictureSource* next = reinterpret_cast<PictureSource*>(&item);
  EXPECT_EQ(launcher.PreparePresentation(0, "ignored", &next), 1);
  EXPECT_EQ(next, nullptr);
  PictureSource *current = next, *previous = next;
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, &current, &previous), 1);
  EXPECT_EQ(Args(viewer),
            "--norestore\n--show\n" + dir.path().string() + "/" + presentation + "\n");
  EXPECT_FALSE(std::filesystem::exists(dir / "pwned"));
  EXPECT_EQ(current, nullptr);
  EXPECT_EQ(previous, nullptr);
  EXPECT_TRUE(boxes.empty());
  unsetenv("BRONTAVEL_VIEWER");
}

TEST_F(PresentationLauncherTest, TheConfigurationFileIsReadForEveryItem) {
  PresentationLauncher launcher(owner);
  // No setting at all: the message, and nothing runs.
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 0);
  EXPECT_EQ(boxes, std::vector<std::string>{"PowerPoint Viewer 97 not found"});

  // A file without a command: nothing runs, no message.
  std::filesystem::create_directories(dir / "config/brontavel");
  test_support::WriteText(dir / "config/brontavel/viewer", "");
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 0);
  EXPECT_EQ(boxes.size(), 1u);

  test_support::WriteText(dir / "config/brontavel/viewer", viewer + "\n");
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 1);
  EXPECT_NE(Args(viewer).find(presentation), std::string::npos);

  // Changed meanwhile: the next item uses the new one.
  const std::string other = dir / "other";
  std::filesystem::copy_file(viewer, other);
  test_support::WriteText(dir / "config/brontavel/viewer", other + " -x\n");
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 1);
  EXPECT_EQ(Args(other).rfind("-x\n", 0), 0u);

  // Emptied again: the command read before is kept.
  test_support::WriteText(dir / "config/brontavel/viewer", "");
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 1);
  EXPECT_EQ(launcher.ViewerPath(), other + " -x");

  // A missing presentation or a viewer that is not there: nothing runs, no message.
  FilmItem missing = item;
  missing.m_strMediaPath = "gone.ppt";
  EXPECT_EQ(launcher.ShowPresentation(&missing, 1, nullptr, nullptr), 0);
  test_support::WriteText(dir / "config/brontavel/viewer", dir / "no-such-viewer");
  EXPECT_EQ(launcher.ShowPresentation(&item, 1, nullptr, nullptr), 0);
  EXPECT_EQ(boxes.size(), 1u);
}

}  // namespace
