// The real-window backend: SDL2 for the window, events, timers, clock, pad and sound
// output, GTK 3 for message boxes, the tray icon, the popup menu and forms (the GTK
// module, platform/gtk/, opened at first use), a lock file and a Unix-domain socket for the
// single-instance identity, std::thread for the engine's threads, GStreamer for movies (its
// module, opened by the first movie). One class per capability (sdl_window, sdl_events,
// sdl_pad, sdl_clock, sdl_audio_output, host_threads, sdl_dialogs, gtk_pieces,
// sdl_text_entry, sdl_clipboard, sdl_movie_player, single_instance); this one only builds
// and wires them. This header names no SDL or GTK
// type, so the program's entry can include it.
//
// GTK takes the display SDL's video runs on (X11, also through Xwayland, or Wayland), so
// that the menu, dialogs and tray it draws attach to the game window on every desktop.
//
// A machine without a display still gets a working clock, event queue and timers;
// only Window::create fails (and the program then ends, as it does when its window
// cannot be made). Where neither X11 nor Wayland answers, SDL falls back to drivers that
// draw nowhere (offscreen, dummy): missingDisplay(options) says so before a platform is made.
// A machine without sound gets no audio output, and the game runs silent.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/platform.h"
#include "platform/sdl/scale_filter.h"

namespace velmira::platform {

struct SdlPlatformOptions {
    // Let presenting wait for the display's vertical retrace.
    bool vsync = true;
    // The window opens showing every frame pixel as scale x scale pixels (1 to 8), or 0:
    // the largest scale that fits the desktop (a larger one is reduced to it). Resized
    // and in full screen, the frame fills the window with its aspect kept.
    int32_t scale = 1;
    ScaleFilter filter = ScaleFilter::Auto;
    // Folder for the single-instance lock and socket; empty: $XDG_RUNTIME_DIR, else
    // /tmp/velmira-<uid>.
    std::string runtimeDir;
    // Who the game is to the desktop (UTF-8): the class its windows are grouped by (X11's
    // WM_CLASS and Wayland's app id, the GTK windows' too), which its desktop entry names
    // as StartupWMClass, and its name, which sound servers show beside its streams and
    // the desktop beside its screen-saver requests. Empty: SDL's and GTK's defaults. A
    // class the player set in SDL_VIDEO_X11_WMCLASS or SDL_VIDEO_WAYLAND_WMCLASS wins.
    std::string windowClass;
    std::string appName;
    // Hears, as plain ASCII text, what the machine could not do that the game goes on
    // without (no sound); may be called from the sound output's own thread. Empty: told
    // nobody.
    std::function<void(std::string_view)> note;
};

class SdlPlatform final : public Platform {
  public:
    SdlPlatform();
    explicit SdlPlatform(SdlPlatformOptions options);
    ~SdlPlatform() override;
    SdlPlatform(const SdlPlatform&) = delete;
    SdlPlatform& operator=(const SdlPlatform&) = delete;

    Clock& clock() override;
    EventQueue& events() override;
    Window& window() override;
    Dialogs& dialogs() override;
    // A raise request of a later claimant arrives as an EventType::Raise event (wait()
    // wakes for it).
    InstanceLock& instanceLock() override;
    const HostFacts& hostFacts() const override;
    // FreeType over the face table, fontconfig where a table file is missing.
    FontEngine& fonts() override;
    // Null when SDL's joystick layer could not start.
    Pad* pad() override;
    // A GTK status icon; null where the window is not on X11. Its add() fails where the
    // desktop has no tray, or the GTK module cannot be opened.
    TrayIcon* trayIcon() override;
    // A GTK menu; null where the window is not on X11. Dismissed at once where the GTK
    // module cannot be opened.
    PopupMenu* popupMenu() override;
    // A GTK dialog; null where the window is not on X11, the GTK module cannot be opened
    // or GTK cannot start (asking opens the module and starts GTK).
    FormDialog* formDialog() override;
    // Null when SDL's audio could not start (no sound on this machine).
    AudioOutput* audioOutput() override;
    // SDL's text input with the desktop's input method; null without video.
    TextEntry* textEntry() override;
    // GStreamer's playbin drawing into the window's texture; null without video, or where
    // the movie module is not installed (the note says so). GStreamer starts with the first
    // movie: where it or the parts a movie needs are missing, that movie cannot be opened.
    MoviePlayer* moviePlayer() override;
    // SDL's clipboard; null without video.
    Clipboard* clipboard() override;
    // speech-dispatcher; null where the engine was built without libspeechd.
    Speech* speech() override;
    Threads& threads() override;
    // The system's local time.
    Calendar& calendar() override;

    // False when SDL's video could not start (no display): no window can be created.
    bool videoAvailable() const;

    // Why a window made here would be seen by nobody, in a few words ("no display: ...");
    // empty when SDL reaches a display: X11 or Wayland, or a driver the player named in
    // SDL_VIDEODRIVER that shows something. Asked before a platform is made, so that a
    // run without a display ends at once instead of playing unseen; a reason given, SDL
    // has been shut down for the program's end. Otherwise SDL's video stays started for
    // the platform made next with the same options (whose hints, the window class among
    // them, SDL reads as its video starts), so that it is not started twice.
    static std::string missingDisplay(const SdlPlatformOptions& options);

  private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

} // namespace velmira::platform
