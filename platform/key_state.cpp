#include "platform/key_state.h"

#include <atomic>

namespace platform {

namespace {

constexpr uint8_t kDown = 1;
constexpr uint8_t kPressed = 2;

// One word per key, shared by the thread that notes the keys and the one that asks.
std::atomic<uint8_t> g_keys[256];

bool Valid(int virtualKey) { return virtualKey >= 0 && virtualKey < 256; }

}  // namespace

void NoteKeyDown(int virtualKey) {
  if (Valid(virtualKey)) g_keys[virtualKey].fetch_or(kDown | kPressed);
}

void NoteKeyUp(int virtualKey) {
  if (Valid(virtualKey)) g_keys[virtualKey].fetch_and(static_cast<uint8_t>(~kDown));
}

int16_t GetAsyncKeyState(int virtualKey) {
  if (!Valid(virtualKey)) return 0;
  uint8_t state = g_keys[virtualKey].fetch_and(static_cast<uint8_t>(~kPressed));
  int16_t result = 0;
  if (state & kDown) result = static_cast<int16_t>(result | kKeyIsDown);
  if (state & kPressed) result = static_cast<int16_t>(result | kKeyPressedSinceLastQuery);
  return result;
}

}  // namespace platform
