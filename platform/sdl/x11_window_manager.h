// What the X server's window manager does for the game window, asked apart from the rest
// of the backend so that Xlib's macros stay in one file.
#pragma once

struct SDL_Window;

namespace velmira::platform {

// Whether SDL's full screen can be asked for the window: always, but on X11 only when a
// window manager runs there and makes windows full screen on request - it names its
// check window (_NET_SUPPORTING_WM_CHECK), that window still exists, and _NET_SUPPORTED
// lists _NET_WM_STATE_FULLSCREEN. Without a window manager (a bare X server, a kiosk) or
// with one that does not know full-screen windows the request is never answered, while
// SDL takes the window for one of the display's size.
bool windowManagerMakesFullScreen(SDL_Window* window);

} // namespace velmira::platform
