/*
 * Turns SDL's text input on for a field and off again, remembering whether it runs.
 */
#include "platform/sdl/sdl_text_entry.h"

#include <SDL.h>

namespace velmira::platform {

void SdlTextEntry::start(const FrameRect& area) {
    SDL_Rect r = window_.toWindow(area);
    SDL_SetTextInputRect(&r);
    // A repeated start only moves the rectangle.
    if (!started_) SDL_StartTextInput();
    started_ = true;
}

void SdlTextEntry::stop() {
    if (!started_) return;
    SDL_StopTextInput();
    started_ = false;
}

} // namespace velmira::platform
