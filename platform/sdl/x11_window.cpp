#include "platform/sdl/x11_window.h"

#include <vector>

#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/scrnsaver.h>

namespace velmira::platform {
namespace {

// SDL's X11 connection and the window on it; false off X11.
bool x11Of(SDL_Window* window, SDL_SysWMinfo& info) {
    SDL_VERSION(&info.version);
    return window && SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11;
}

} // namespace

bool setX11Icons(SDL_Window* window, std::span<const IconImage> sizes) {
    SDL_SysWMinfo info;
    if (!x11Of(window, info)) return false;
    // Each picture as its width, its height and its pixels, one ARGB value each; a
    // property of format 32 holds them in longs, whatever the size of a long.
    std::vector<unsigned long> data;
    for (const IconImage& icon : sizes) {
        if (!icon.whole()) continue;
        data.push_back(static_cast<unsigned long>(icon.width));
        data.push_back(static_cast<unsigned long>(icon.height));
        for (size_t i = 0; i + 3 < icon.rgba.size(); i += 4) {
            const uint8_t* p = &icon.rgba[i];
            data.push_back(static_cast<unsigned long>(p[3]) << 24 |
                           static_cast<unsigned long>(p[0]) << 16 |
                           static_cast<unsigned long>(p[1]) << 8 | p[2]);
        }
    }
    if (data.empty()) return false;
    Display* display = info.info.x11.display;
    const Atom netWmIcon = XInternAtom(display, "_NET_WM_ICON", False);
    XChangeProperty(display, info.info.x11.window, netWmIcon, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(data.data()),
                    static_cast<int>(data.size()));
    XFlush(display);
    return true;
}

bool resumeX11ScreenSaver(SDL_Window* window) {
    SDL_SysWMinfo info;
    if (!x11Of(window, info)) return false;
    Display* display = info.info.x11.display;
    int event = 0, error = 0;
    if (!XScreenSaverQueryExtension(display, &event, &error)) return false;
    // A suspension counts per connection: this takes back SDL's, or none.
    XScreenSaverSuspend(display, False);
    XFlush(display);
    return true;
}

} // namespace velmira::platform
