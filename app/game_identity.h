// Who the game is to the desktop, known before anything is started: the product ID and
// title of the settings "system.dat" holds, as the first reading of start-up sees them
// (the single-instance identity is the same). The window backend takes them before it
// starts: the desktop groups the game's windows, its sound streams and its screen-saver
// requests under them.
#pragma once

#include <string>

namespace velmira {

struct GameIdentity {
    // The name the desktop groups the game's windows by (X11's WM_CLASS, Wayland's app
    // id), which the game's desktop entry names as StartupWMClass: the ProductID setting
    // in UTF-8, or "velmira" for a game without one.
    std::string windowClass;
    // The Title setting in UTF-8 ("???" where the settings have none, as the window's
    // title then says).
    std::string title;
};

// dataFolder ends with "/". Nothing is reported: what cannot be read gives the defaults.
GameIdentity readGameIdentity(const std::string& dataFolder);

} // namespace velmira
