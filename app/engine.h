// The Engine is the composition root: it owns one instance of every process-wide object
// (archive index, configuration, settings, preferences, screen, main window, pumps,
// script runner), hands each subsystem the few references it uses, builds them in the
// start-up order and tears them down in reverse.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "app/engine_screen_host.h"
#include "app/engine_script_host.h"
#include "app/frame_overlay.h"
#include "app/main_window.h"
#include "app/message_pump.h"
#include "app/movie_command.h"
#include "app/picture_prefetch.h"
#include "app/scene_commands.h"
#include "app/screen.h"
#include "app/sound_commands.h"
#include "audio/sound_channels.h"
#include "audio/sound_device.h"
#include "graphics/picture_cache.h"
#include "graphics/surface.h"
#include "platform/platform.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/settings.h"
#include "resource/trace.h"
#include "save/read_mark_store.h"
#include "save/save_slots.h"
#include "text/backlog.h"
#include "text/glyph_renderer.h"
#include "text/message_window.h"
#include "ui/backlog_screen.h"
#include "ui/button_set.h"
#include "ui/choice_menu.h"
#include "ui/click_challenge.h"
#include "ui/engine_observer.h"
#include "ui/memo_editor.h"
#include "ui/message_display.h"
#include "ui/save_screen.h"
#include "ui/system_actions.h"

namespace velmira {

struct EnginePaths {
    std::string dataFolder; // ends with "/"
    // The save folder the player named (--save-dir), used as it stands; empty: the folder
    // "save" of gameFolder, unless the game shipped it as a link (chooseSaveFolder).
    std::string saveFolder;
    std::string gameFolder; // ends with "/"
    // The engine's folder among the player's data (platform::userDataFolder), where an
    // installed game that cannot write its own folder saves; empty: none.
    std::string userDataFolder = {};
};

class MemoEdit;
class SettingsDialog;

// The window and the script runner are made before the game's screens, which need the
// settings read after the window exists and which in turn show what the runner steps
// through. So the Engine is what the window asks of its owner (painting, the title, a
// pump, the boss key's quick save) and, through ScriptScreens, the runner's message sink
// and chooser, and hands each on to the object start-up made for it; no script line runs
// and no window event is dispatched before start-up made them. It is also the set of
// screens the system actions open.
class Engine final : private WindowOwner, private SystemScreens {
  public:
    // observer: told of what the run did (pages, and what the screens report); it outlives
    // the engine.
    Engine(platform::Platform& platform, EnginePaths paths, Trace& trace, EngineObserver& observer);
    ~Engine() override;

    // How a run ended. The process exits with 0 in every case.
    enum class Ending {
        NotRun,
        SecondInstance,     // another copy of the game runs; it was brought to the front
        NoWindow,           // the main window could not be made
        StartScriptMissing, // "start.txt" could not be read: the loop ended at once
        Quit,               // the window was closed (the quit message ended the loop)
    };
    // Start-up, main loop and shutdown.
    Ending run();

    // Save sections (a save's body, no header) the run starts from instead of
    // "start.txt", as from a loaded save: a route state (app/route_state.h). Before run().
    void startFrom(std::vector<uint8_t> sections) { startSections_ = std::move(sections); }

    // What tests observe.
    Ending ending() const { return ending_; }
    bool shutdownRan() const { return shutdownRan_; }
    const EngineSettings& settings() const { return settings_; }
    const MessagePump& pump() const { return pump_; }
    // Null before start-up made the screen.
    // The pictures decoded ahead of the script.
    const PictureCache& pictureCache() const { return pictureCache_; }
    const Screen* screen() const { return screen_.get(); }
    Screen* screen() { return screen_.get(); }
    // Null before start-up made the message window.
    const MessageWindow* messageWindow() const { return messageWindow_.get(); }
    const Backlog& backlog() const { return backlog_; }
    // Null before start-up made the choice menu.
    const ChoiceMenu* choiceMenu() const { return choiceMenu_.get(); }
    // Null before start-up made the save/load screen.
    SaveLoadScreen* saveScreen() { return saveScreen_.get(); }
    const SoundChannels& sound() const { return soundChannels_; }
    // What the window shows over the frame: the last notice posted.
    const FrameOverlay& overlay() const { return overlay_; }
    // Null before start-up made the save slots.
    SaveSlots* saves() { return saves_.get(); }
    // The memo's edit field for the save/load screen; null before start-up made it.
    MemoEdit* memoEdit() { return memoEditor_.get(); }
    ScriptRunner& scriptRunner() { return script_.runner(); }
    // The platform plays movies (false: every `movie` line continues at once, and the
    // version report says movies cannot be played).
    bool moviesPlayable() const { return moviePlayer_ != nullptr; }

  private:
    void loadSettings();
    // The screen saver may start while the game waits for its reader; it is held off only
    // while the player watches without touching anything: a movie, auto mode. Asked at
    // every pump turn.
    void holdScreenSaverWhileWatched();
    void initialiseEngine();
    // Runs the main loop; false when it ended because the start script could not be read.
    bool mainLoop();
    void shutdownEngine();
    // Every pump turn: the flag files and read marks that are due, the pictures ahead.
    void onPumpTurn(PumpTurn turn);
    // WindowOwner
    void paint() override;
    TitleInfo titleInfo() const override { return script_.titleInfo(); }
    bool pumpOneMessage() override { return pump_.pumpOneMessage(); }
    // The boss key's quick save, through the system actions.
    bool quickSave() override;
    // The runner's message sink and chooser: the message display and the choice menu.
    class ScriptScreens final : public MessageSink, public Chooser {
      public:
        explicit ScriptScreens(Engine& engine) : engine_(engine) {}
        void showMessage(std::string_view text, bool alreadyRead) override {
            engine_.messageDisplay_->showMessage(text, alreadyRead);
        }
        void clearPage() override { engine_.messageDisplay_->clearPage(); }
        void setDisplayMode(ScriptMode mode) override {
            engine_.messageDisplay_->setDisplayMode(mode);
        }
        void markBacklogSavePoint() override { engine_.messageDisplay_->markBacklogSavePoint(); }
        bool skipping() const override { return engine_.messageDisplay_->skipping(); }
        void stopSkipping() override { engine_.messageDisplay_->stopSkipping(); }
        bool begin(std::string_view layout) override { return engine_.choiceMenu_->begin(layout); }
        bool add(int number, std::string_view line) override {
            return engine_.choiceMenu_->add(number, line);
        }
        int run() override { return engine_.choiceMenu_->run(); }

      private:
        Engine& engine_;
    };
    void bindSceneCommands();
    // A game may bring its own fonts: group "Define", section "Font", one line
    // FACE=FILE for each of the engine's three faces, FILE in the archives' folder
    // "font" (the keys of that section keep the blank inside the face names).
    void loadGameFonts();
    // The message window, the sound commands, the history, the system actions and the
    // message display, wired to the script runner.
    void createMessageDisplay();
    // The choice menu over the screen seam, wired to the script runner.
    void createChoiceMenu();
    // The timed click challenge over the screen seam, the script's `custom`.
    void createClickChallenge();
    // SystemScreens
    void showHistory() override;
    bool showSlots(SlotScreenMode mode) override;
    bool showSettings() override;
    // The settings dialog over the current preferences and facts.
    SettingsDialog settingsDialog();
    // Has the platform make the settings dialog ahead of its first opening.
    void prepareSettings();
    // The `system` command: "load", "save" or "config".
    void bindSystemCommand();

    platform::Platform& platform_;
    // The platform's movie player (null: none); the window and the screen leave the
    // window to a playing movie.
    platform::MoviePlayer* moviePlayer_;
    EngineObserver& observer_;
    Trace& trace_;
    // Where the save folder may be; chosen at start-up.
    std::string namedSaveFolder_;
    std::string gameFolder_;
    std::string userDataFolder_;
    ArchiveIndex archives_;
    ConfigStore config_;
    EngineSettings settings_;
    UserPreferences preferences_;
    // None until start-up chooses it.
    SaveFolder saveFolder_;
    // The read marks, loaded at start-up, written at shutdown, at pump turns every few
    // minutes when they changed, and when a game is saved (readMarks().save()).
    ReadMarkStore readMarks_;
    MainWindow window_;
    // The message box's, the choice menu's and the system screens' buttons; the input
    // state offers them the left button.
    ButtonSets buttons_;
    // The notices and the play mode's mark over every frame presented; the pump wakes for
    // its changes, the screen draws it.
    FrameOverlay overlay_;
    MessagePump pump_;
    ScriptScreens scriptScreens_{*this};
    EngineScriptHost script_;
    // The pictures the script's next `img` lines load, decoded while it waits (the
    // layers take them from the cache).
    PictureCache pictureCache_;
    PicturePrefetch picturePrefetch_;

    // The mixer over the platform's sound output (none: silent) and the four channels
    // that play into it; the channels go first.
    SoundDevice soundDevice_;
    SoundChannels soundChannels_;
    std::unique_ptr<SoundCommands> soundCommands_;

    // The frame buffers, layers and transitions, at the screen size of the first
    // settings reading (as the window); made at start-up.
    std::unique_ptr<Screen> screen_;
    // What the engine's own screens ask of it, over the screen (made with it).
    std::unique_ptr<EngineScreenHost> screenHost_;
    std::unique_ptr<SceneCommands> sceneCommands_;
    std::unique_ptr<MovieCommand> movieCommand_;

    // The last 60 messages; the message window with its own glyph renderer; the glyph
    // renderer every text writer of the engine's screens shares; the history; the
    // dispatcher of the system actions, which opens it, and the page display over them.
    Backlog backlog_;
    GlyphRenderer messageGlyphs_;
    std::unique_ptr<MessageWindow> messageWindow_;
    // The save slots over the owners of what a save keeps; the system actions save and
    // load through them.
    std::unique_ptr<SaveSlots> saves_;
    GlyphRenderer writerGlyphs_;
    std::unique_ptr<BacklogScreen> backlogScreen_;
    // The memo's edit field, over the screen seam and the platform's text entry.
    std::unique_ptr<MemoEditor> memoEditor_;
    std::unique_ptr<SaveLoadScreen> saveScreen_;
    std::unique_ptr<SystemActions> systemActions_;
    std::unique_ptr<MessageDisplay> messageDisplay_;
    // The choice menu, which `SELECT` shows.
    std::unique_ptr<ChoiceMenu> choiceMenu_;
    // The timed click challenge, which `custom` runs.
    std::unique_ptr<ClickChallenge> clickChallenge_;

    std::vector<uint8_t> startSections_; // see startFrom()
    Ending ending_ = Ending::NotRun;
    bool readMarksLoaded_ = false;
    bool shutdownRan_ = false;
    bool settingsPrepared_ = false;
};

} // namespace velmira
