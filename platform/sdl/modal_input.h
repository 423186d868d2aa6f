// What a modal loop of another toolkit (a GTK dialog or menu, SDL's own message box) leaves
// behind in the game window's queue: the keys, clicks and close requests that reached it
// meanwhile are dropped, as for a disabled window; repaints, focus changes and signals
// stay queued. Shared by the window backend and the GTK module.
#pragma once

#include <SDL.h>

namespace velmira::platform {

inline void dropInputSinceModal() {
    SDL_PumpEvents();
    SDL_FilterEvents(
        [](void*, SDL_Event* event) -> int {
            if (event->type >= SDL_KEYDOWN && event->type <= SDL_MOUSEWHEEL) return 0;
            if (event->type == SDL_WINDOWEVENT && event->window.event == SDL_WINDOWEVENT_CLOSE)
                return 0;
            return 1;
        },
        nullptr);
}

} // namespace velmira::platform
