#include "platform/sdl/x11_window_manager.h"

#include <algorithm>
#include <vector>

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmira::platform {
namespace {

// Errors while the check window is asked for: a manager that ended may leave its name on
// the root window, and asking the window that is gone must not end the program.
bool errorSeen = false;
int noteError(Display*, XErrorEvent*) {
    errorSeen = true;
    return 0;
}

// The 32-bit items of a property of `window` of the given type, at most `limit` of them
// (none when it has no such property).
std::vector<unsigned long> items(Display* display, Window window, Atom property, Atom type,
                                 long limit) {
    Atom actualType = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    std::vector<unsigned long> out;
    if (XGetWindowProperty(display, window, property, 0, limit, False, type, &actualType, &format,
                           &count, &after, &data) == Success &&
        actualType == type && format == 32 && data) {
        const auto* values = reinterpret_cast<const unsigned long*>(data);
        out.assign(values, values + count);
    }
    if (data) XFree(data);
    return out;
}

// The window a WINDOW property of `window` names (None when it names none).
Window windowProperty(Display* display, Window window, Atom property) {
    const std::vector<unsigned long> named = items(display, window, property, XA_WINDOW, 1);
    return named.empty() ? None : static_cast<Window>(named.front());
}

} // namespace

bool windowManagerMakesFullScreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return true;
    Display* display = info.info.x11.display;
    if (!display) return false;
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    const Atom supported = XInternAtom(display, "_NET_SUPPORTED", True);
    const Atom fullScreen = XInternAtom(display, "_NET_WM_STATE_FULLSCREEN", True);
    if (check == None || supported == None || fullScreen == None) return false;
    const Window root = DefaultRootWindow(display);
    const Window manager = windowProperty(display, root, check);
    if (manager == None) return false;

    // The check window names itself while its manager runs.
    XSync(display, False);
    errorSeen = false;
    const auto previous = XSetErrorHandler(noteError);
    const Window named = windowProperty(display, manager, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (errorSeen || named != manager) return false;
    // At most 4096 atoms: managers list a few hundred.
    const std::vector<unsigned long> atoms = items(display, root, supported, XA_ATOM, 4096);
    return std::find(atoms.begin(), atoms.end(), fullScreen) != atoms.end();
}

} // namespace velmira::platform
