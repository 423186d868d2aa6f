// The Engine is the composition root: it owns one instance of every process-wide object
// (archive index, configuration, settings, preferences, main window, pumps, the script's
// state, screen, the game's screens and step loop), hands each subsystem the few
// references it uses in its constructor, builds them in the start-up order and tears them
// down in reverse.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "app/author_mode.h"
#include "app/engine_screen_host.h"
#include "app/engine_script_host.h"
#include "app/event_pump.h"
#include "app/frame_overlay.h"
#include "app/main_window.h"
#include "app/movie_command.h"
#include "app/picture_prefetch.h"
#include "app/scene_commands.h"
#include "app/screen.h"
#include "app/sound_commands.h"
#include "audio/sound_channels.h"
#include "audio/sound_device.h"
#include "graphics/authored_files.h"
#include "graphics/picture_cache.h"
#include "graphics/surface.h"
#include "platform/platform.h"
#include "resource/archive.h"
#include "resource/config.h"
#include "resource/engine_preferences.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/settings.h"
#include "resource/trace.h"
#include "save/read_mark_store.h"
#include "save/save_slots.h"
#include "script/script_state.h"
#include "text/glyph_renderer.h"
#include "text/history.h"
#include "text/message_window.h"
#include "ui/button_set.h"
#include "ui/choice_menu.h"
#include "ui/click_challenge.h"
#include "ui/engine_observer.h"
#include "ui/history_screen.h"
#include "ui/memo_editor.h"
#include "ui/message_display.h"
#include "ui/save_screen.h"
#include "ui/self_voicing.h"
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

// The Engine is built in two steps. Its own members exist from its construction, in the
// order below, each taking its collaborators in its constructor: the settings of
// "system.dat" (the first reading, which sizes the window and the screen), the main
// window, the pump, the script's state, the sound, the screen and the commands that draw
// on it or play sounds. The game's screens and the step loop - the Game - are made at
// start-up, once every archive is mounted, the settings read again, the preferences and
// the game's own fonts loaded: the screens' text writers take their fonts when made, and
// the step loop takes the message display and the choice menu it shows its story on.
// The window exists before the game, so the Engine is what it asks of its owner
// (painting, the title, a pump, the boss key's quick save).
class Engine final : private WindowOwner {
  public:
    // observer: told of what the run did (pages, and what the screens report); it outlives
    // the engine. Reads the settings of "system.dat" (only it is mounted then). author: an
    // author's run (app/author_mode.h); the trace then feeds the overlay's error band.
    Engine(platform::Platform& platform, EnginePaths paths, Trace& trace, EngineObserver& observer,
           AuthorMode author = {});
    ~Engine() override;

    // How a run ended. The process exits with 0 in every case.
    enum class Ending {
        NotRun,
        SecondInstance,     // another copy of the game runs; it was brought to the front
        NoWindow,           // the main window could not be made
        StartScriptMissing, // "start.txt" could not be read: the loop ended at once
        Quit,               // the window was closed (the quit event ended the loop)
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
    const EventPump& pump() const { return pump_; }
    // The pictures decoded ahead of the script.
    const PictureCache& pictureCache() const { return pictureCache_; }
    const Screen& screen() const { return screen_; }
    Screen& screen() { return screen_; }
    const History& history() const { return history_; }
    const SoundChannels& sound() const { return soundChannels_; }
    // What the window shows over the frame: the last notice posted.
    const FrameOverlay& overlay() const { return overlay_; }
    // The game's screens and step loop: null before start-up made them.
    const MessageWindow* messageWindow() const { return game_ ? &game_->messageWindow : nullptr; }
    const ChoiceMenu* choiceMenu() const { return game_ ? &game_->choiceMenu : nullptr; }
    SaveSlots* saves() { return game_ ? &game_->saves : nullptr; }
    SaveLoadScreen* saveScreen() { return game_ ? &game_->saveScreen : nullptr; }
    // The memo's edit field for the save/load screen.
    MemoEdit* memoEdit() { return game_ ? &game_->memoEditor : nullptr; }
    ScriptRunner* scriptRunner() { return game_ ? &game_->script.runner() : nullptr; }
    const Rollback* rollback() const { return game_ ? &game_->rollback : nullptr; }
    Rollback* rollback() { return game_ ? &game_->rollback : nullptr; }
    ScriptState& scriptState() { return scriptState_; }
    // The platform plays movies (false: every `movie` line continues at once, and the
    // version report says movies cannot be played).
    bool moviesPlayable() const { return moviePlayer_ != nullptr; }

  private:
    // The game's screens and the step loop that shows its story on them, made at start-up
    // in this order; the screens the system actions open are its members.
    struct Game final : SystemScreens {
        explicit Game(Engine& engine);
        Game(const Game&) = delete;
        Game& operator=(const Game&) = delete;

        // SystemScreens
        void showHistory() override { historyScreen.show(); }
        bool showSlots(SlotScreenMode mode) override { return saveScreen.show(mode); }
        bool showSettings() override { return engine.showSettings(); }
        bool stepBack() override { return rollback.stepBack(); }

        Engine& engine;
        // The message window with its own glyph renderer; the glyph renderer every text
        // writer of the engine's screens shares.
        GlyphRenderer messageGlyphs;
        MessageWindow messageWindow;
        GlyphRenderer writerGlyphs;
        // The history, which replays its voices through the sound commands.
        HistoryScreen historyScreen;
        // The memo's edit field, over the screen seam and the platform's text entry.
        MemoEditor memoEditor;
        // The save slots over the owners of what a save keeps; the system actions save and
        // load through them.
        SaveSlots saves;
        // The last pages' states, over the same owners; the step loop tells it of the
        // story's course, the system actions step back through it.
        Rollback rollback;
        SaveLoadScreen saveScreen;
        // The dispatcher of the system actions, which opens the screens above.
        SystemActions systemActions;
        // The page display and the choice menu, which `SELECT` shows: the step loop's
        // message sink and chooser.
        MessageDisplay messageDisplay;
        ChoiceMenu choiceMenu;
        // The timed click challenge, which `custom` runs.
        ClickChallenge clickChallenge;
        // The step loop over the script's state, with the pumps, the window and the clock.
        EngineScriptHost script;
    };

    // An author's run: the variables of --set, then the warp to --warp's label.
    void startAuthorsRun();
    // The owners of what a save keeps, for the states kept in memory (rollback, reload):
    // without the read marks, which only a save to disk writes.
    SavedGame heldGame();
    // An author's reload (R with --dev): the save sections kept in memory (the play time
    // going on, the music and ambient sound where they were), every
    // archive mounted again (loose files are read anew as they are opened), the
    // configuration, the variables' definitions, the speakers' colours and the voice codes
    // read again, then the sections loaded, so the step loop resumes where the player was.
    // Each running script resumes at its line, the trace saying which changed; one that no
    // longer has that line resumes at its first. False outside an author's run.
    bool reloadGame();
    // Mounts "system.dat" alone and reads the settings that shape the window.
    EngineSettings readSystemDatSettings();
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
    void paint() override { screen_.paint(); }
    TitleInfo titleInfo() const override;
    bool pumpOneEvent() override { return pump_.pumpOneEvent(); }
    // The boss key's quick save, through the system actions (none before start-up).
    bool quickSave() override;
    // A game may bring its own fonts: group "Define", section "Font", one line
    // FACE=FILE for each of the engine's three faces, FILE in the archives' folder
    // "font" (the keys of that section keep the blank inside the face names).
    void loadGameFonts();
    // The commands of the game's objects, bound to the step loop's table.
    void bindCommands();
    bool showSettings();
    // The settings dialog over the current preferences and facts.
    SettingsDialog settingsDialog();
    // Has the platform make the settings dialog ahead of its first opening.
    void prepareSettings();
    // The engine's own keys, which the pump serves in every waiting loop: V turns
    // self-voicing over, Shift+B rollback, and each keeps the choice in the engine's own
    // preferences.
    void onEngineKey(int32_t code);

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
    AuthorMode author_;
    // Where the trace wrote before an author's run added the error band to it.
    Trace::Sink traceBefore_;
    // How an author's loose files are read (the archive index's converter with --dev).
    AuthoredFiles authoredFiles_;
    ArchiveIndex archives_;
    ConfigStore config_;
    EngineSettings settings_;
    UserPreferences preferences_;
    // The engine's own preferences (its own file in the save folder), read at start-up.
    EnginePreferences enginePreferences_;
    // None until start-up chooses it.
    SaveFolder saveFolder_;
    // The read marks, loaded at start-up, written at shutdown, at pump turns every few
    // minutes when they changed, and when a game is saved.
    ReadMarkStore readMarks_;
    // The flags, the contexts, the display mode and chapter texts, which the step loop
    // moves on and the screens, the commands and the save slots read.
    ScriptState scriptState_;
    // Self-voicing, between the game's screens and the observer: the screens report to it,
    // it passes every event on and reads the page, the choices, the focus and the main
    // window's questions (voicedDialogs_) aloud. Whether pages are skipped it asks the pump.
    SelfVoicing voicing_;
    VoicedDialogs voicedDialogs_;
    MainWindow window_;
    // The message box's, the choice menu's and the system screens' buttons; the input
    // state offers them the left button.
    ButtonSets buttons_;
    // The notices and the play mode's mark over every frame presented; the pump wakes for
    // its changes, the screen draws it.
    FrameOverlay overlay_;
    EventPump pump_;
    // The pictures the script's next `img` lines load, decoded while it waits (the
    // layers take them from the cache).
    PictureCache pictureCache_;
    PicturePrefetch picturePrefetch_;

    // The mixer over the platform's sound output (none: silent) and the four channels
    // that play into it; the channels go first.
    SoundDevice soundDevice_;
    SoundChannels soundChannels_;
    // The last 60 messages.
    History history_;

    // The frame buffers, layers and transitions, at the screen size of the first
    // settings reading (as the window); the buffers are made at start-up.
    Screen screen_;
    // What the engine's own screens ask of it, over the screen.
    EngineScreenHost screenHost_;
    SoundCommands soundCommands_;
    SceneCommands sceneCommands_;
    MovieCommand movieCommand_;

    // Made at start-up.
    std::optional<Game> game_;

    std::vector<uint8_t> startSections_; // see startFrom()
    Ending ending_ = Ending::NotRun;
    bool readMarksLoaded_ = false;
    bool shutdownRan_ = false;
    bool settingsPrepared_ = false;
};

} // namespace velmira
