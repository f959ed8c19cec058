#pragma once
// Windows as message targets, and the message ids they receive. The ids keep their Windows
// values, so that code written against those values reads the same here.

#include <cstdint>

namespace platform {

inline constexpr uint32_t kMessageCreate = 0x0001;
inline constexpr uint32_t kMessageDestroy = 0x0002;
inline constexpr uint32_t kMessagePaint = 0x000F;
inline constexpr uint32_t kMessageClose = 0x0010;
inline constexpr uint32_t kMessageQuit = 0x0012;
inline constexpr uint32_t kMessageEraseBackground = 0x0014;
inline constexpr uint32_t kMessageKeyDown = 0x0100;
inline constexpr uint32_t kMessageCommand = 0x0111;
inline constexpr uint32_t kMessageSysCommand = 0x0112;
inline constexpr uint32_t kMessageTimer = 0x0113;
inline constexpr uint32_t kMessageMouseMove = 0x0200;
inline constexpr uint32_t kMessageLeftButtonDown = 0x0201;
inline constexpr uint32_t kMessageLeftButtonUp = 0x0202;
inline constexpr uint32_t kMessageLeftButtonDoubleClick = 0x0203;
inline constexpr uint32_t kMessageUser = 0x0400;

inline constexpr uintptr_t kSysCommandClose = 0xF060;
inline constexpr uintptr_t kSysCommandScreenSave = 0xF140;

// Something that receives messages: the host window, the player window.
class MessageTarget {
 public:
  virtual ~MessageTarget() = default;
  virtual intptr_t HandleMessage(uint32_t message, uintptr_t wParam, intptr_t lParam) = 0;
};

struct Message {
  MessageTarget* target = nullptr;
  uint32_t message = 0;
  uintptr_t wParam = 0;
  intptr_t lParam = 0;
};

}  // namespace platform
