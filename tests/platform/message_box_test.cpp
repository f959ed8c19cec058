// Message boxes where no one can answer them: the test hook takes them whole, and with
// BRONTAVEL_MESSAGES=stderr each one is one line on standard error.
#include "platform/message_box.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

void SetMessagesSetting(const char* value) {
#ifdef _WIN32
  _putenv_s("BRONTAVEL_MESSAGES", value ? value : "");
#else
  if (value) {
    setenv("BRONTAVEL_MESSAGES", value, 1);
  } else {
    unsetenv("BRONTAVEL_MESSAGES");
  }
#endif
}

// Puts the setting back as the test run had it.
class MessagesSetting {
 public:
  explicit MessagesSetting(const char* value) {
    const char* old = std::getenv("BRONTAVEL_MESSAGES");
    m_had = old != nullptr;
    if (old) m_old = old;
    SetMessagesSetting(value);
  }
  ~MessagesSetting() { SetMessagesSetting(m_had ? m_old.c_str() : nullptr); }

 private:
  bool m_had = false;
  std::string m_old;
};

TEST(MessageBox, GoesToStandardErrorAsOneLineWithTheDefaultCaption) {
  MessagesSetting setting("stderr");
  testing::internal::CaptureStderr();
  platform::MessageBox("Cannot play video file");
  platform::MessageBox("Wait failed", "Error");
  platform::MessageBox(nullptr);
  EXPECT_EQ(testing::internal::GetCapturedStderr(),
            "Brontavel: Cannot play video file\nError: Wait failed\nBrontavel: \n");
}

TEST(MessageBox, TheHookTakesEveryBoxWhileItIsSet) {
  MessagesSetting setting("stderr");
  std::vector<std::pair<std::string, std::string>> boxes;
  platform::SetMessageBoxHook([&](const std::string& text, const std::string& caption) {
    boxes.emplace_back(text, caption);
  });
  testing::internal::CaptureStderr();
  platform::MessageBox("Internal Error");
  platform::MessageBox("Re-entrance", "Error");
  platform::SetMessageBoxHook(nullptr);
  platform::MessageBox("after");
  EXPECT_EQ(testing::internal::GetCapturedStderr(), "Brontavel: after\n");
  // A box without caption reaches the hook with an empty one.
  std::vector<std::pair<std::string, std::string>> expected = {{"Internal Error", ""},
                                                               {"Re-entrance", "Error"}};
  EXPECT_EQ(boxes, expected);
}

}  // namespace
