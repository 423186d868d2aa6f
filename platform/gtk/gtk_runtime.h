// GTK 3 beside SDL, in the GTK module: started once, on first use, by whichever GTK piece
// needs it first (the quit question, the popup menu, the tray icon, the settings dialog
// or its preparation in idle time), and the integration of GTK's modal loops with the game window's
// SDL queue.
#pragma once

#include <string>
#include <utility>

#include <SDL.h>

typedef struct _GtkWidget GtkWidget;
typedef struct _GdkWindow GdkWindow;

namespace velmira::platform {

// The GDK backend that draws beside an SDL video driver: "x11" for SDL's x11 (an X
// server, or Xwayland under a Wayland compositor), "wayland" for its wayland; null for
// any other (GDK then chooses).
const char* gdkBackendFor(const char* sdlVideoDriver);

class GtkRuntime {
  public:
    // windowClass (UTF-8; empty: GTK's default): the class of GTK's windows, the game
    // window's own, so that the desktop groups the dialogs with the game.
    explicit GtkRuntime(std::string windowClass = {}) : windowClass_(std::move(windowClass)) {}
    GtkRuntime(const GtkRuntime&) = delete;
    GtkRuntime& operator=(const GtkRuntime&) = delete;

    // Starts GTK the first time (false for good where it cannot start, as without an X
    // display for it), on the display of SDL's video driver (gdkBackendFor; a GDK_BACKEND
    // the environment names otherwise is replaced). The engine's own locale stays "C" (number
    // formatting, character classes); only GTK's texts, such as button labels, follow the user's
    // language.
    bool ready();

    // Makes a realised GTK window a transient of the game window, so that window
    // managers keep it above the game and centred on it.
    void setOwner(GtkWidget* widget, SDL_Window* owner);

    // The game window as GDK knows a window of another toolkit, for GTK pieces placed
    // relative to it; null off X11 or while GTK has no display. The caller owns the
    // reference (g_object_unref).
    static GdkWindow* foreignWindow(SDL_Window* window);

    // Runs a modal loop (a dialog's run) as the game window's owner would: meanwhile the
    // game window keeps answering its window manager (pings, exposes), and afterwards the
    // keys, clicks and close requests that reached it are dropped, as for a disabled
    // window; repaints, focus changes and signals stay queued. The game window's events
    // are read when its display connection has some, and twice a second for what comes
    // another way (a signal, a pad): an open dialog that nobody touches costs nothing.
    template <typename Modal> auto runModal(SDL_Window* game, Modal modal) {
        beginModal(game);
        auto result = modal();
        endModal();
        return result;
    }

    // Called after each reading of the game window's events while a modal runs (null:
    // nothing), for a modal that watches them.
    void setAfterPump(void (*call)(void*), void* data) {
        afterPump_ = call;
        afterPumpData_ = data;
    }

  private:
    void beginModal(SDL_Window* game);
    void endModal();
    static int onGameEvents(int fd, unsigned condition, void* self);
    static int onQuietTick(void* self);
    void pump();

    void* gameDisplay_ = nullptr; // the game window's X display (Display*) while a modal runs
    unsigned connectionWatch_ = 0, quietTick_ = 0;
    void (*afterPump_)(void*) = nullptr;
    void* afterPumpData_ = nullptr;

    std::string windowClass_;
    enum class State { Untried, Ready, Unavailable };
    State state_ = State::Untried;
};

} // namespace velmira::platform
