// What the game window asks of an X11 server directly, beside SDL, so that Xlib's macros
// stay in one file: its icon at every size, and the X screen saver let run again.
#pragma once

#include <span>

#include <SDL.h>

#include "platform/window.h"

namespace velmira::platform {

// Sets the window's _NET_WM_ICON to every whole picture of sizes, from which the window
// manager takes the size it draws. False (nothing changed) when the window is not an X11
// window or no picture is whole.
bool setX11Icons(SDL_Window* window, std::span<const IconImage> sizes);

// Lets the X server's screen saver start again for SDL's connection, after SDL let go of
// its hold. Where a session bus runs without the desktop's screen-saver service, SDL holds
// the X screen saver instead, but letting go it only asks the bus and leaves the X screen
// saver suspended for good. Harmless when nothing is suspended. False when the window is
// not an X11 window or the server has no screen-saver extension.
bool resumeX11ScreenSaver(SDL_Window* window);

} // namespace velmira::platform
