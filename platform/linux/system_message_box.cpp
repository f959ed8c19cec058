/*
 * Shows a modal SDL error box and returns false when SDL cannot show it.
 */
#include "platform/system_message_box.h"

#include <SDL.h>

namespace platform {

bool ShowSystemMessageBox(const char* text, const char* caption) {
  return SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, caption, text, nullptr) == 0;
}

}  // namespace platform
