// The presentation viewer comes from its registry key first, then from BRONTAVEL_VIEWER. The key
// is set up with the system's own registry tool.
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "platform/process_spawn.h"
#include "platform/viewer_setting.h"

namespace {

constexpr const char* kViewerKey =
    "HKLM\\SOFTWARE\\MICROSOFT\\OFFICE\\8.0\\POWERPOINT\\VIEWER\\8.0";

// reg.exe with the arguments; its exit status, or -1 when it did not run.
int Reg(std::vector<std::string> arguments) {
  arguments.insert(arguments.begin(), "reg");
  platform::ChildProcess child;
  int status = -1;
  if (!platform::SpawnProcess(arguments, &child) || !platform::WaitForProcess(&child, &status))
    return -1;
  return status;
}

class ViewerSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(platform::FindProgram("reg")) << "the system's registry tool is missing";
    if (Reg({"query", kViewerKey}) == 0) GTEST_SKIP() << "a viewer is installed here";
    _putenv_s("BRONTAVEL_VIEWER", "");
  }
  void TearDown() override {
    if (m_made) {
      Reg({"delete", kViewerKey, "/f"});
    }
    _putenv_s("BRONTAVEL_VIEWER", "");
  }
  // The key, with a "Path" value unless path is null.
  void MakeKey(const char* path) {
    if (m_made) {
      ASSERT_EQ(Reg({"delete", kViewerKey, "/f"}), 0);
    }
    if (path) {
      ASSERT_EQ(Reg({"add", kViewerKey, "/v", "Path", "/t", "REG_SZ", "/d", path, "/f"}), 0);
    } else {
      ASSERT_EQ(Reg({"add", kViewerKey, "/f"}), 0);
    }
    m_made = true;
  }
  bool m_made = false;
};

TEST_F(ViewerSetting, TheKeyComesFirstThenTheVariable) {
  std::string command = "kept";
  EXPECT_EQ(platform::FindPresentationViewer(&command), 0);
  EXPECT_EQ(command, "kept");

  _putenv_s("BRONTAVEL_VIEWER", "viewer.exe --show");
  EXPECT_EQ(platform::FindPresentationViewer(&command), 1);
  EXPECT_EQ(command, "viewer.exe --show");

  // The key wins over the variable; its path keeps its spaces and the viewer gets its switch.
  MakeKey("C:\\Program Files\\Viewer\\PPTVIEW.EXE");
  EXPECT_EQ(platform::FindPresentationViewer(&command), 1);
  EXPECT_EQ(command, "\"C:\\Program Files\\Viewer\\PPTVIEW.EXE\" /A");
  EXPECT_EQ(platform::SplitViewerCommand(command),
            (std::vector<std::string>{"C:\\Program Files\\Viewer\\PPTVIEW.EXE", "/A"}));

  // A key without a usable path is a setting that holds no command: the last one stays. The
  // value is read into 260 bytes, so a longer one is none.
  const std::string tooLong = "C:\\" + std::string(300, 'v') + ".exe";
  for (const char* path :
       {static_cast<const char*>(nullptr), "", "C:\\a\"b.exe", tooLong.c_str()}) {
    MakeKey(path);
    command = "kept";
    EXPECT_EQ(platform::FindPresentationViewer(&command), 1) << (path ? path : "no value");
    EXPECT_EQ(command, "kept") << (path ? path : "no value");
  }
}

}  // namespace
