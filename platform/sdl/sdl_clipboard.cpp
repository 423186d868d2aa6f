#include "platform/sdl/sdl_clipboard.h"

#include <string>

#include <SDL.h>

namespace velmira::platform {

bool SdlClipboard::setText(std::string_view utf8) {
    const std::string text(utf8); // SDL takes a terminated string
    return SDL_SetClipboardText(text.c_str()) == 0;
}

} // namespace velmira::platform
