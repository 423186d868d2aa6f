#include "platform/gtk/gtk_runtime.h"

#include <clocale>
#include <string_view>

#include <SDL_syswm.h>
#include <glib-unix.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#endif

#include "platform/sdl/modal_input.h"

namespace velmira::platform {
namespace {

// What reaches SDL other than through the game window's display connection (the quit
// event of a signal, a pad) is read this often while a modal runs.
constexpr guint kQuietPumpMs = 500;

} // namespace

const char* gdkBackendFor(const char* sdlVideoDriver) {
    if (!sdlVideoDriver) return nullptr;
    const std::string_view driver(sdlVideoDriver);
    if (driver == "x11") return "x11";
    if (driver == "wayland") return "wayland";
    return nullptr;
}

bool GtkRuntime::ready() {
    if (state_ == State::Untried) {
        gtk_disable_setlocale();
        std::setlocale(LC_MESSAGES, "");
        // Under a Wayland compositor SDL draws through Xwayland while GDK would take
        // Wayland: its menus and dialogs could not be placed over the game window.
        if (const char* backend = gdkBackendFor(SDL_GetCurrentVideoDriver())) {
            gdk_set_allowed_backends(backend);
            if (g_getenv("GDK_BACKEND")) g_setenv("GDK_BACKEND", backend, TRUE);
        }
        // WM_CLASS's name part; GTK's start sets the class part from it, capitalised.
        if (!windowClass_.empty()) g_set_prgname(windowClass_.c_str());
        state_ = gtk_init_check(nullptr, nullptr) ? State::Ready : State::Unavailable;
        if (state_ == State::Ready && !windowClass_.empty())
            gdk_set_program_class(windowClass_.c_str());
    }
    return state_ == State::Ready;
}

void GtkRuntime::setOwner(GtkWidget* widget, SDL_Window* owner) {
    if (!widget) return;
    GdkWindow* parent = foreignWindow(owner);
    if (!parent) return;
    gdk_window_set_transient_for(gtk_widget_get_window(widget), parent);
    g_object_unref(parent);
}

GdkWindow* GtkRuntime::foreignWindow(SDL_Window* window) {
#ifdef GDK_WINDOWING_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11)
        return nullptr;
    GdkDisplay* display = gdk_display_get_default();
    if (!display || !GDK_IS_X11_DISPLAY(display)) return nullptr;
    return gdk_x11_window_foreign_new_for_display(display, info.info.x11.window);
#else
    (void)window;
    return nullptr;
#endif
}

// While a modal loop runs, what arrives for the game window waits in SDL's queue.
void GtkRuntime::pump() {
    SDL_PumpEvents();
    if (afterPump_) afterPump_(afterPumpData_);
#ifdef GDK_WINDOWING_X11
    // What the watcher did (a repaint) may have read events into Xlib's queue, where the
    // connection's descriptor no longer shows them.
    auto* display = static_cast<Display*>(gameDisplay_);
    if (display && XEventsQueued(display, QueuedAlready) > 0) SDL_PumpEvents();
#endif
}

int GtkRuntime::onGameEvents(int, unsigned, void* self) {
    static_cast<GtkRuntime*>(self)->pump();
    return G_SOURCE_CONTINUE;
}

int GtkRuntime::onQuietTick(void* self) {
    static_cast<GtkRuntime*>(self)->pump();
    return G_SOURCE_CONTINUE;
}

void GtkRuntime::beginModal(SDL_Window* game) {
    gameDisplay_ = nullptr;
#ifdef GDK_WINDOWING_X11
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (game && SDL_GetWindowWMInfo(game, &info) && info.subsystem == SDL_SYSWM_X11) {
        gameDisplay_ = info.info.x11.display;
        connectionWatch_ = g_unix_fd_add(
            ConnectionNumber(info.info.x11.display), G_IO_IN,
            [](gint fd, GIOCondition condition, gpointer self) -> gboolean {
                return onGameEvents(fd, condition, self);
            },
            this);
    }
#else
    (void)game;
#endif
    quietTick_ = g_timeout_add(
        kQuietPumpMs, [](gpointer self) -> gboolean { return onQuietTick(self); }, this);
    // What came before the modal began is read now, not at the first tick.
    SDL_PumpEvents();
}

void GtkRuntime::endModal() {
    if (connectionWatch_) g_source_remove(connectionWatch_);
    g_source_remove(quietTick_);
    connectionWatch_ = quietTick_ = 0;
    gameDisplay_ = nullptr;
    // Let GTK unmap what the modal showed now rather than at its next use.
    while (gtk_events_pending())
        gtk_main_iteration();
    dropInputSinceModal();
}

} // namespace velmira::platform
