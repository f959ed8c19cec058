// The asynchronous key state: the pressed bit survives until the key is asked about, once.
#include <gtest/gtest.h>

#include "platform/key_state.h"

namespace {

using platform::GetAsyncKeyState;
using platform::kKeyIsDown;
using platform::kKeyPressedSinceLastQuery;

TEST(KeyState, PressedBitIsReportedOnceAndDownBitWhileHeld) {
  GetAsyncKeyState(platform::kKeyEscape);  // forget earlier presses
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyEscape), 0);

  platform::NoteKeyDown(platform::kKeyEscape);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyEscape), kKeyIsDown | kKeyPressedSinceLastQuery);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyEscape), kKeyIsDown);

  // Pressed and released between two queries: only the pressed bit.
  platform::NoteKeyUp(platform::kKeyEscape);
  platform::NoteKeyDown(platform::kKeyEscape);
  platform::NoteKeyUp(platform::kKeyEscape);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyEscape), kKeyPressedSinceLastQuery);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyEscape), 0);
}

TEST(KeyState, KeysAreIndependentAndUnknownCodesAreQuiet) {
  GetAsyncKeyState(platform::kKeyPageUp);
  GetAsyncKeyState(platform::kKeyPageDown);
  platform::NoteKeyDown(platform::kKeyPageDown);
  platform::NoteKeyUp(platform::kKeyPageDown);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyPageUp), 0);
  EXPECT_EQ(GetAsyncKeyState(platform::kKeyPageDown), kKeyPressedSinceLastQuery);
  platform::NoteKeyDown(-1);
  platform::NoteKeyDown(256);
  EXPECT_EQ(GetAsyncKeyState(-1), 0);
  EXPECT_EQ(GetAsyncKeyState(256), 0);
}

}  // namespace
