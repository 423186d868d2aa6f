#include "platform/sdl/sdl_platform.h"

#include <cstdlib>
#include <string_view>
#include <utility>

#include <SDL.h>

#include "platform/fonts/freetype_fonts.h"
#include "platform/modules.h"
#include "platform/sdl/gtk_pieces.h"
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_clipboard.h"
#include "platform/sdl/sdl_clock.h"
#include "platform/sdl/sdl_dialogs.h"
#include "platform/sdl/sdl_events.h"
#include "platform/sdl/sdl_movie_player.h"
#include "platform/sdl/sdl_pad.h"
#include "platform/sdl/sdl_text_entry.h"
#include "platform/sdl/sdl_window.h"
#include "platform/sdl/single_instance.h"
#ifdef VELMIRA_HAVE_SPEECHD
#include "platform/sdl/speech_dispatcher.h"
#endif
#include "platform/sdl/host_threads.h"
#include "platform/sdl/x11_pointer.h"

namespace velmira::platform {
namespace {

// Starts one SDL subsystem and stops it again on destruction; a failure is remembered,
// never fatal.
class Subsystem {
  public:
    explicit Subsystem(Uint32 flags) : flags_(flags), ok_(SDL_InitSubSystem(flags) == 0) {}
    ~Subsystem() { stop(); }
    Subsystem(const Subsystem&) = delete;
    Subsystem& operator=(const Subsystem&) = delete;
    bool ok() const { return ok_; }
    void stop() {
        if (ok_) SDL_QuitSubSystem(flags_);
        ok_ = false;
    }

  private:
    Uint32 flags_;
    bool ok_;
};

bool prepareHints(const SdlPlatformOptions& options) {
    // Read by SDL when its video starts (setenv keeps what the player set).
    if (!options.windowClass.empty()) {
        setenv("SDL_VIDEO_X11_WMCLASS", options.windowClass.c_str(), 0);
        setenv("SDL_VIDEO_WAYLAND_WMCLASS", options.windowClass.c_str(), 0);
    }
    // Read when the sound server is first reached (the audio subsystem's start) and when
    // the screen saver is held off.
    if (!options.appName.empty()) SDL_SetHint(SDL_HINT_APP_NAME, options.appName.c_str());
    // A visual novel mostly waits for its reader: the screen saver is held off only while
    // the player watches (Window::holdScreenSaver), not for the whole run.
    SDL_SetHint(SDL_HINT_VIDEO_ALLOW_SCREENSAVER, "1");
    // Closing the window is a question the engine asks, not a second quit request.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The engine hides the cursor itself; a mouse click that activates the window is
    // also a click in the game, as on the system the engine comes from.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    // Text an input method composes may be longer than SDL's 32-byte editing event: it
    // then comes whole, as SDL_TEXTEDITING_EXT, rather than cut short.
    SDL_SetHint(SDL_HINT_IME_SUPPORT_EXTENDED_TEXT, "1");
    return true;
}

// SDL's video was started by missingDisplay() and is kept for the platform made next.
bool videoStartedByCheck = false;

// Whether the game window is an X11 window, which the GTK pieces drawn beside it need.
bool onX11() {
    const char* driver = SDL_GetCurrentVideoDriver();
    return driver && std::string_view(driver) == "x11";
}

// The host's facts and SDL's: its version, the video and audio drivers it runs on; on
// X11 whether the mouse buttons are swapped.
HostFacts sdlFacts(bool video, bool audio) {
    HostFacts facts = readHostFacts();
    SDL_version v{};
    SDL_GetVersion(&v);
    const char* videoDriver = video ? SDL_GetCurrentVideoDriver() : nullptr;
    const char* audioDriver = audio ? SDL_GetCurrentAudioDriver() : nullptr;
    facts.mediaBackends = "SDL " + std::to_string(v.major) + "." + std::to_string(v.minor) + "." +
                          std::to_string(v.patch) + " " +
                          (videoDriver ? videoDriver : "(no video)") + " / " +
                          (audioDriver ? audioDriver : "(no audio)");
    facts.audioBackend = audioDriver ? std::string("SDL ") + audioDriver : "SDL";
    facts.mouseButtonsSwapped =
        videoDriver && std::string_view(videoDriver) == "x11" && x11MouseButtonsSwapped();
    return facts;
}

} // namespace

struct SdlPlatform::Impl {
    explicit Impl(SdlPlatformOptions options)
        : hints(prepareHints(options)), timerSystem(SDL_INIT_TIMER), eventSystem(SDL_INIT_EVENTS),
          videoSystem(SDL_INIT_VIDEO), padSystem(SDL_INIT_JOYSTICK),
          controllerSystem(SDL_INIT_GAMECONTROLLER), audioSystem(SDL_INIT_AUDIO),
          audioFailure(audioSystem.ok() ? "" : SDL_GetError()), audio(options.note),
          window(videoSystem.ok(), options.vsync ? VSync::On : VSync::Off, options.scale,
                 options.filter),
          movie(window), events(timerSystem.ok() && eventSystem.ok(), window, &movie),
          gtk(options.windowClass, window, events, options.note), dialogs(gtk, window), tray(gtk),
          popupMenu(gtk), textEntry(window), moviesInstalled(!modulePath("gstreamer").empty()),
#ifdef VELMIRA_HAVE_SPEECHD
          speech(options.appName.empty() ? "velmira" : options.appName),
#endif
          instance(std::move(options.runtimeDir), [this] { events.postRaise(); }) {
        // The check's start of the video is now this platform's.
        if (std::exchange(videoStartedByCheck, false)) SDL_QuitSubSystem(SDL_INIT_VIDEO);
        if (padSystem.ok()) events.setPad(&pad);
        if (!audioSystem.ok() && options.note)
            options.note("sound: no audio driver (" + audioFailure + "); the game runs silent");
        if (!moviesInstalled && options.note)
            options.note("movies: velmira-gstreamer.so is not installed; every movie is skipped");
    }

    ~Impl() {
        // The lock goes first (its listener posts into the queue), then the window. The
        // timer thread is stopped before the queue goes.
        instance.release();
        tray.remove();
        movie.close();
        gtk.close();
        window.destroy();
        events.setPad(nullptr);
        pad.close();
        controllerSystem.stop();
        padSystem.stop();
        events.stopAllTimers();
        timerSystem.stop();
        audio.stop();
        audioSystem.stop();
    }

    bool hints;
    Subsystem timerSystem;
    Subsystem eventSystem;
    Subsystem videoSystem;
    Subsystem padSystem;
    // Controller mappings: pads of every make in one button layout (without them, raw).
    Subsystem controllerSystem;
    Subsystem audioSystem;
    std::string audioFailure; // SDL's reason when audioSystem failed
    SdlAudioOutput audio;
    HostThreads threads;
    HostCalendar calendar;
    HostFacts facts = sdlFacts(videoSystem.ok(), audioSystem.ok());
    SdlClock clock;
    SdlWindow window;
    SdlMoviePlayer movie; // before the queue, which hands it its events
    SdlEventQueue events;
    SdlPad pad;
    GtkPieces gtk; // the GTK module, opened by the first piece used
    SdlDialogs dialogs;
    ModuleTrayIcon tray;
    ModulePopupMenu popupMenu;
    SdlTextEntry textEntry;
    bool moviesInstalled; // the movie module is there to be opened by the first movie
    SdlClipboard clipboard;
#ifdef VELMIRA_HAVE_SPEECHD
    SpeechDispatcher speech;
#endif
    SingleInstance instance;
    FreeTypeFontEngine fonts; // the face table first, fontconfig where its files are missing
};

SdlPlatform::SdlPlatform() : SdlPlatform(SdlPlatformOptions{}) {}

SdlPlatform::SdlPlatform(SdlPlatformOptions options)
    : impl_(std::make_unique<Impl>(std::move(options))) {}

SdlPlatform::~SdlPlatform() = default;

Clock& SdlPlatform::clock() {
    return impl_->clock;
}
EventQueue& SdlPlatform::events() {
    return impl_->events;
}
Window& SdlPlatform::window() {
    return impl_->window;
}
Dialogs& SdlPlatform::dialogs() {
    return impl_->dialogs;
}
InstanceLock& SdlPlatform::instanceLock() {
    return impl_->instance;
}
const HostFacts& SdlPlatform::hostFacts() const {
    return impl_->facts;
}
FontEngine& SdlPlatform::fonts() {
    return impl_->fonts;
}
Pad* SdlPlatform::pad() {
    return impl_->padSystem.ok() ? &impl_->pad : nullptr;
}
TrayIcon* SdlPlatform::trayIcon() {
    // GTK's status icon lives in an X11 tray.
    return onX11() ? &impl_->tray : nullptr;
}
PopupMenu* SdlPlatform::popupMenu() {
    // The GTK menu is placed over the game window through X11.
    return onX11() ? &impl_->popupMenu : nullptr;
}
FormDialog* SdlPlatform::formDialog() {
    // A GTK window made the game window's transient through X11; asking opens the GTK
    // module and starts GTK.
    return onX11() && impl_->gtk.ready() ? &impl_->gtk.toolkit()->formDialog() : nullptr;
}
AudioOutput* SdlPlatform::audioOutput() {
    return impl_->audioSystem.ok() ? &impl_->audio : nullptr;
}
Threads& SdlPlatform::threads() {
    return impl_->threads;
}
Calendar& SdlPlatform::calendar() {
    return impl_->calendar;
}
TextEntry* SdlPlatform::textEntry() {
    // Text comes through the window.
    return impl_->videoSystem.ok() ? &impl_->textEntry : nullptr;
}
MoviePlayer* SdlPlatform::moviePlayer() {
    // GStreamer starts with the first movie, in its module.
    return impl_->videoSystem.ok() && impl_->moviesInstalled ? &impl_->movie : nullptr;
}
Clipboard* SdlPlatform::clipboard() {
    // The clipboard belongs to the video subsystem.
    return impl_->videoSystem.ok() ? &impl_->clipboard : nullptr;
}
Speech* SdlPlatform::speech() {
#ifdef VELMIRA_HAVE_SPEECHD
    return &impl_->speech;
#else
    return nullptr;
#endif
}
bool SdlPlatform::videoAvailable() const {
    return impl_->videoSystem.ok();
}

std::string SdlPlatform::missingDisplay(const SdlPlatformOptions& options) {
    static constexpr char kNone[] =
        "no display: neither X11 ($DISPLAY) nor Wayland ($WAYLAND_DISPLAY) can be reached";
    const auto named = [](const char* variable) {
        const char* value = std::getenv(variable);
        return value && *value;
    };
    // Without any of them SDL could only end on a driver that draws nowhere; asking it
    // would also let the libraries it tries print their own complaints.
    if (!named("DISPLAY") && !named("WAYLAND_DISPLAY") && !named("SDL_VIDEODRIVER")) return kNone;
    std::string reason = kNone;
    prepareHints(options);
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) == 0) {
        const char* driver = SDL_GetCurrentVideoDriver();
        const std::string_view name = driver ? driver : "";
        if (!name.empty() && name != "offscreen" && name != "dummy" && name != "evdev") {
            videoStartedByCheck = true;
            return {};
        }
        reason += " (SDL's video driver is \"" + std::string(name) + "\")";
    }
    // The program ends now: all SDL started goes with it, its D-Bus connection too.
    SDL_Quit();
    return reason;
}

} // namespace velmira::platform
