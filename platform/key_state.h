#pragma once
// The asynchronous key state: whether a key is down now, and whether it was pressed since the last
// query. The window layer notes every key press and release as it arrives, on whatever thread sees
// it; long loops on the window thread (transitions, captions) ask without handling messages.

#include <cstdint>

namespace platform {

// Virtual-key codes.
inline constexpr int kKeyEscape = 0x1B;
inline constexpr int kKeyPageUp = 0x21;    // VK_PRIOR
inline constexpr int kKeyPageDown = 0x22;  // VK_NEXT
inline constexpr int kKeyLeft = 0x25;
inline constexpr int kKeyUp = 0x26;
inline constexpr int kKeyRight = 0x27;
inline constexpr int kKeyDown = 0x28;
inline constexpr int kKeyAdd = 0x6B;
inline constexpr int kKeySubtract = 0x6D;

inline constexpr int16_t kKeyIsDown = static_cast<int16_t>(0x8000);
inline constexpr int16_t kKeyPressedSinceLastQuery = 0x0001;

void NoteKeyDown(int virtualKey);
void NoteKeyUp(int virtualKey);

// kKeyIsDown while the key is held, plus kKeyPressedSinceLastQuery when it went down since the
// previous query of this key, which the query clears. Codes outside 0 to 255 give 0.
int16_t GetAsyncKeyState(int virtualKey);

}  // namespace platform
