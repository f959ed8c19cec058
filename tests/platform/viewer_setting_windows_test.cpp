// The presentation viewer comes from its registry key first, then from BRONTAVEL_VIEWER.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>

#include "platform/viewer_setting.h"

namespace {

constexpr const char* kViewerKey = "SOFTWARE\\MICROSOFT\\OFFICE\\8.0\\POWERPOINT\\VIEWER\\8.0";

class ViewerSetting : public ::testing::Test {
 protected:
  void SetUp() override {
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, kViewerKey, 0, KEY_READ, &key) == ERROR_SUCCESS) {
      RegCloseKey(key);
      GTEST_SKIP() << "a viewer is installed here: its key is left alone";
    }
    SetEnvironmentVariableA("BRONTAVEL_VIEWER", nullptr);
    _putenv_s("BRONTAVEL_VIEWER", "");
  }
  void TearDown() override {
    if (m_made) RegDeleteKeyA(HKEY_LOCAL_MACHINE, kViewerKey);
    _putenv_s("BRONTAVEL_VIEWER", "");
  }
  // The key, with a "Path" value unless path is null.
  void MakeKey(const char* path) {
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, kViewerKey, 0, nullptr, 0, KEY_WRITE, nullptr,
                              &key, nullptr),
              ERROR_SUCCESS);
    m_made = true;
    if (path) {
      RegSetValueExA(key, "Path", 0, REG_SZ, reinterpret_cast<const BYTE*>(path),
                     static_cast<DWORD>(std::string(path).size() + 1));
    } else {
      RegDeleteValueA(key, "Path");
    }
    RegCloseKey(key);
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

  // A key without a usable path is a setting that holds no command: the last one stays.
  for (const char* path : {static_cast<const char*>(nullptr), "", "C:\\a\"b.exe"}) {
    MakeKey(path);
    command = "kept";
    EXPECT_EQ(platform::FindPresentationViewer(&command), 1) << (path ? path : "no value");
    EXPECT_EQ(command, "kept") << (path ? path : "no value");
  }
  // Longer than the 260 bytes the value is read into.
  MakeKey(("C:\\" + std::string(300, 'v') + ".exe").c_str());
  command = "kept";
  EXPECT_EQ(platform::FindPresentationViewer(&command), 1);
  EXPECT_EQ(command, "kept");
}

}  // namespace
