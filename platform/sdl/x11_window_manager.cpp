#include "platform/sdl/x11_window_manager.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace velmira::platform {
namespace {

// Errors while the check window is asked for: a manager that ended may leave its name on
// the root window, and asking the window that is gone must not end the program.
bool g_failed = false;
int noteError(Display*, XErrorEvent*) {
    g_failed = true;
    return 0;
}

// The first window a WINDOW property of `window` names (None when it has none).
Window windowProperty(Display* display, Window window, Atom property) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = None;
    if (XGetWindowProperty(display, window, property, 0, 1, False, XA_WINDOW, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<Window>(reinterpret_cast<unsigned long*>(data)[0]);
    if (data) XFree(data);
    return named;
}

bool listsAtom(Display* display, Window window, Atom property, Atom wanted) {
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    // At most 4096 atoms: managers list a few hundred.
    if (XGetWindowProperty(display, window, property, 0, 4096, False, XA_ATOM, &type, &format,
                           &count, &after, &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const auto* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !found; ++i)
            found = atoms[i] == wanted;
    }
    if (data) XFree(data);
    return found;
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
    g_failed = false;
    const auto previous = XSetErrorHandler(noteError);
    const Window named = windowProperty(display, manager, check);
    XSync(display, False);
    XSetErrorHandler(previous);
    if (g_failed || named != manager) return false;
    return listsAtom(display, root, supported, fullScreen);
}

} // namespace velmira::platform
