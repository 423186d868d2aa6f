/*
 * Reads the pointer mapping over its own short-lived X connection.
 */
#include "platform/sdl/x11_pointer.h"

#include <X11/Xlib.h>

namespace velmira::platform {

bool x11MouseButtonsSwapped() {
    Display* display = XOpenDisplay(nullptr);
    if (!display) return false;
    unsigned char map[32] = {};
    const int buttons = XGetPointerMapping(display, map, static_cast<int>(sizeof map));
    XCloseDisplay(display);
    // map[0] and map[2] hold the logical buttons of physical buttons 1 and 3.
    return buttons >= 3 && map[0] == 3 && map[2] == 1;
}

} // namespace velmira::platform
