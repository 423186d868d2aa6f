// The yes-or-no question as a GTK 3 message dialog (the window backend asks with SDL's own
// message box where GTK cannot start: platform/sdl/sdl_dialogs.h).
#pragma once

#include <string>

#include <SDL.h>

namespace velmira::platform {

class GtkRuntime;

// Modal, above the game window (owner; null: none), "はい" is the default button, at least
// as wide as the caption needs in a title bar. Keys, clicks and close requests that reach
// the game window while the question is open are dropped, as for a disabled owner. GTK is
// ready.
bool askYesNoWithGtk(GtkRuntime& gtk, SDL_Window* owner, const std::string& caption,
                     const std::string& text);

} // namespace velmira::platform
