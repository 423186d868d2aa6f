#include "app/engine.h"

#include <algorithm>
#include <set>

#include "app/popup_menu.h"
#include "graphics/blitter.h"
#include "platform/encoding.h"
#include "resource/member_limits.h"
#include "resource/sjis.h"
#include "save/memory_sections.h"
#include "script/flag_store.h"
#include "script/script_context.h"
#include "script/script_library.h"
#include "text/game_fonts.h"
#include "ui/settings_dialog.h"

namespace velmira {

Engine::Engine(platform::Platform& platform, EnginePaths paths, Trace& trace,
               EngineObserver& observer, AuthorMode author)
    : platform_(platform), moviePlayer_(platform.moviePlayer()), observer_(observer), trace_(trace),
      namedSaveFolder_(std::move(paths.saveFolder)), gameFolder_(std::move(paths.gameFolder)),
      userDataFolder_(std::move(paths.userDataFolder)), author_(std::move(author)),
      archives_(std::move(paths.dataFolder), trace, author_.on ? &authoredFiles_ : nullptr),
      settings_(readSystemDatSettings()), saveFolder_(SaveFolder::none(&trace)),
      readMarks_(saveFolder_, trace), scriptState_(trace, saveFolder_, platform.clock()),
      voicing_(observer, platform.speech(), trace, [this] { return pump_.input().isSkipping(); }),
      voicedDialogs_(platform.dialogs(), voicing_),
      window_(platform.window(), platform.events(), voicedDialogs_, platform.trayIcon(), settings_,
              preferences_, *this, moviePlayer_),
      overlay_(platform.clock(), platform.fonts(), author_.on),
      pump_(
          platform.events(), platform.clock(), window_, preferences_, platform.pad(), &overlay_,
          &buttons_, [this](PumpTurn turn) { onPumpTurn(turn); },
          [this](int32_t code) { onEngineKey(code); }, &enginePreferences_),
      picturePrefetch_(archives_, platform.threads(), scriptState_, pictureCache_),
      soundDevice_(platform.audioOutput()),
      soundChannels_(&soundDevice_, archives_, preferences_, platform.clock(), platform.threads()),
      screen_(platform.window(), platform.clock(), pump_, archives_, preferences_,
              ScreenSize{settings_.screenWidth, settings_.screenHeight}, moviePlayer_,
              &pictureCache_, &overlay_, [this] { return sceneModeOf(scriptState_.scriptMode()); }),
      screenHost_(pump_, screen_, buttons_, platform.window(), platform.clock()),
      soundCommands_(soundChannels_, pump_, history_, scriptState_.flags(), preferences_),
      sceneCommands_(screen_, pump_, platform.clock(), scriptState_,
                     [this](int32_t action) { return window_.serveScreenModeAction(action); }),
      movieCommand_(screen_, pump_, window_, platform.clock(), soundChannels_, preferences_,
                    moviePlayer_, trace, gameFolder_) {
    // An author sees the error lines in the band as well as wherever the trace went, and
    // may read the game's files again with R.
    if (!author_.on) return;
    pump_.setAuthorKeys(true);
    traceBefore_ = trace_.sink();
    trace_.setSink([this](std::string_view text) {
        if (traceBefore_) traceBefore_(text);
        overlay_.traced(text);
    });
}

Engine::Game::Game(Engine& e)
    : engine(e),
      // The clock box's variables are the game's to define; a game without a clock does
      // not get a trace line for every change of display mode.
      messageWindow(e.platform_.fonts(), messageGlyphs, e.archives_, e.preferences_,
                    [&flags = e.scriptState_.flags()](std::string_view name) {
                        return flags.isDefined(name) ? flags.lookup(name) : 0;
                    }),
      historyScreen(e.screenHost_, e.archives_, e.history_, e.platform_.fonts(), writerGlyphs,
                    e.soundCommands_, e.voicing_),
      memoEditor(e.screenHost_, e.platform_.textEntry(), e.platform_.fonts(), writerGlyphs,
                 e.trace_),
      saves(e.saveFolder_, e.platform_.calendar(),
            SavedGame{e.scriptState_, e.soundChannels_, e.screen_.layers(), e.history_,
                      e.screen_.frames().scene, &e.readMarks_},
            e.observer_),
      rollback(e.heldGame(), e.enginePreferences_),
      saveScreen(e.screenHost_, e.archives_, saves, e.platform_.fonts(), writerGlyphs, &memoEditor,
                 e.overlay_, e.voicing_),
      systemActions(
          e.screenHost_, e.window_, e.scriptState_, saves, *this, e.overlay_,
          [&e] { showPopupMenu(e.platform_.popupMenu(), e.window_, e.pump_.input()); },
          [&e] { return e.reloadGame(); }),
      messageDisplay(e.screenHost_, systemActions, messageWindow, e.history_, e.preferences_,
                     e.voicing_, &e.soundCommands_),
      choiceMenu(e.screenHost_, systemActions, e.archives_, messageWindow, e.scriptState_,
                 messageDisplay, e.platform_.fonts(), writerGlyphs, e.preferences_, e.voicing_),
      clickChallenge(e.screenHost_, e.archives_, messageWindow, e.soundChannels_,
                     e.scriptState_.flags(), e.preferences_, e.trace_, e.observer_),
      script(e.pump_, e.window_, e.platform_.clock(), e.scriptState_, e.archives_, e.trace_,
             e.preferences_, messageDisplay, choiceMenu, e.readMarks_, e.observer_, rollback) {}

SavedGame Engine::heldGame() {
    return SavedGame{scriptState_, soundChannels_, screen_.layers(), history_,
                     screen_.frames().scene};
}

EngineSettings Engine::readSystemDatSettings() {
    // Only "system.dat" is mounted while the settings that shape the window are read.
    archives_.mountSystemDat();
    config_.load(archives_);
    EngineSettings settings;
    settings.read(config_, platform_.hostFacts().hasMmx);
    return settings;
}

void Engine::onPumpTurn(PumpTurn turn) {
    // Flag values that changed reach the disk a few times a second, and at once before the
    // pump blocks (the player may be gone for good), a folder that refused them asked at most
    // four times a second; new read marks every few minutes.
    FlagStore& flags = scriptState_.flags();
    if (turn != PumpTurn::Polling)
        flags.flushBeforeWaiting(platform_.clock().now());
    else
        flags.flushIfDue(platform_.clock().now());
    readMarks_.saveIfDue(platform_.clock().now());
    picturePrefetch_.lookAhead();
    holdScreenSaverWhileWatched();
    // A notice that ended or a play mode entered shows at once, whatever the loop draws.
    screen_.refreshOverlay();
    // The first page the player reads gives the time to make the settings dialog, whose
    // first opening would otherwise start the toolkit and build every widget.
    if (turn == PumpTurn::PlayerWait && !settingsPrepared_) {
        settingsPrepared_ = true;
        prepareSettings();
    }
}

Engine::~Engine() {
    // The trace outlives the engine: it goes back to where it wrote before.
    if (author_.on) trace_.setSink(std::move(traceBefore_));
}

void Engine::onEngineKey(int32_t code) {
    if (code == kEngineKeySelfVoicing) {
        enginePreferences_.selfVoicing = voicing_.toggle();
    } else if (code == kEngineKeyRollback) {
        enginePreferences_.rollback = !enginePreferences_.rollback;
        const char* notice = enginePreferences_.rollback ? kRollbackOnNotice : kRollbackOffNotice;
        overlay_.post(notice);
        voicing_.announce(platform::sjisToUtf8(notice));
    } else {
        return;
    }
    enginePreferences_.save(saveFolder_);
}

void Engine::holdScreenSaverWhileWatched() {
    const bool movie = moviePlayer_ && moviePlayer_->playing();
    platform_.window().holdScreenSaver(movie                        ? "Playing a movie"
                                       : pump_.input().isAutoMode() ? "Reading in auto mode"
                                                                    : "");
}

void Engine::loadSettings() {
    config_.load(archives_);
    settings_.read(config_, platform_.hostFacts().hasMmx);
}

Engine::Ending Engine::run() {
    // 1-3. The settings of "system.dat" were read when the Engine was made.
    // 4. One running copy per ProductID.
    if (platform_.instanceLock().claim(settings_.productId) ==
        platform::InstanceClaim::AlreadyRunning)
        return ending_ = Ending::SecondInstance;

    // 5. The main window; without it the process simply ends.
    if (!window_.create()) return ending_ = Ending::NoWindow;

    // 6-8.
    initialiseEngine();
    scriptState_.requestRestart();
    if (!startSections_.empty() && game_) game_->saves.loadBody(std::move(startSections_));
    if (author_.on) startAuthorsRun();
    ending_ = mainLoop() ? Ending::Quit : Ending::StartScriptMissing;

    // 9-10.
    shutdownEngine();
    return ending_;
}

void Engine::initialiseEngine() {
    // 1. Screen buffers. They keep the screen size of the first settings reading, as the
    //    window does; a failure only leaves the screen unpainted.
    screen_.createBuffers();
    // 2. Splash on a black screen (the buffers start black). Only "system.dat" and loose
    //    files are visible yet.
    OwnedSurface& front = screen_.frames().front;
    if (!settings_.splashImage.empty()) {
        Image splash;
        if (splash.load(archives_, settings_.splashImage)) copy(front, splash, 0, 0);
    }
    screen_.frames().frontChanged();
    // 3. Show the window, which paints the front buffer and sets the title.
    window_.show();
    // 4-5. Every archive now, and the settings again so that later archives override.
    archives_.mountAll();
    loadSettings();
    // 6. The save folder (it holds the preferences, so it is chosen here rather than at
    //    17), cleared of what writes cut short by a crash left; then the preferences.
    saveFolder_ = chooseSaveFolder(gameFolder_, namedSaveFolder_, trace_, userDataFolder_,
                                   saveFolderName(settings_.productId, settings_.title));
    saveFolder_.removeStaleTemporaryFiles();
    preferences_.load(saveFolder_);
    enginePreferences_.load(saveFolder_);
    voicing_.setOn(enginePreferences_.selfVoicing);
    // 7. The shortcut tables are constant data (app/accelerators.h): nothing to build.
    // 8. The history starts empty.
    history_.clear();
    // 9-10. Display services arrive with their subsystem, in this order.
    // 11. The full-screen preference.
    window_.setFullScreen(preferences_.fullScreen);
    // 12. Sound: the channels take the preferences, then the device starts (without one,
    //     or with the device busy, every sound stays silent; the platform says so).
    soundChannels_.applyPreferences();
    soundDevice_.open();
    // 13. The message box's one button: the configuration dialog.
    buttons_.box.add(archives_, 3, kActionConfig, MessageDisplay::kConfigButtonImage, 548, 572);
    // The cross-fade variant is fixed once, from the settings as they now stand.
    screen_.transitions().setMmx(settings_.enableMmx);
    // 14. The whole scene is composed by the first update.
    screen_.layers().markForRecomposition();
    // 15-16. The game's fonts, then the game's screens and step loop (their text writers
    //     take their fonts when made), their commands bound; the script display mode
    //     (which lays out the message window) and the flag definitions and files.
    loadGameFonts();
    game_.emplace(*this);
    game_->messageWindow.speakerColours().load(config_);
    soundCommands_.loadVoiceCodes(config_);
    bindCommands();
    game_->script.initialise(settings_, config_);
    // 17. The save folder was chosen before the preferences (the save slots use it).
    //     18. The read marks, which the step loop keeps from now on.
    readMarks_.load();
    readMarksLoaded_ = true;
}

void Engine::startAuthorsRun() {
    FlagStore& flags = scriptState_.flags();
    for (const auto& [name, value] : author_.sets) {
        if (!flags.assign(platform::utf8ToSjis(name), value))
            trace_.write("--set " + platform::utf8ToSjis(name) + ": no such variable\n");
    }
    if (author_.warpScript.empty()) return;
    const std::string script = platform::utf8ToSjis(author_.warpScript);
    const std::string label = platform::utf8ToSjis(author_.warpLabel);
    ScriptLibrary library(archives_);
    ScriptContext context;
    if (!context.load(library, script)) {
        trace_.write("--warp: script\\" + script +
                     " cannot be read; the game starts at "
                     "start.txt\n");
        return;
    }
    const int64_t line = label.empty() ? 0 : context.findLabel(label);
    if (line < 0) {
        trace_.write("--warp: " + script + " has no label " + label +
                     "; the game starts at start.txt\n");
        return;
    }
    scriptState_.restore({RestoreRecord{script, static_cast<uint32_t>(line)}});
}

namespace {

bool sameLines(const ScriptFile& a, const ScriptFile& b) {
    if (a.lines.count() != b.lines.count()) return false;
    for (int i = 0; i < a.lines.count(); ++i)
        if (a.lines.view(i) != b.lines.view(i)) return false;
    return true;
}

} // namespace

bool Engine::reloadGame() {
    if (!author_.on || !game_) return false;
    pump_.input().reloadServed();
    // Where the player is, as a save keeps it: the same sections, in memory, with the play
    // time as it runs and the music where it is.
    SavedGame game = heldGame();
    MemorySections held = takeSections(game);
    // The running scripts' lines as they were read, to tell which of them changed.
    std::vector<std::pair<std::string, std::shared_ptr<const ScriptFile>>> before;
    for (const ScriptContext* c = &scriptState_.root(); c; c = c->child.get())
        if (c->file) before.emplace_back(c->name, c->file);
    // The band's errors were about the files as they were.
    overlay_.clearErrors();
    // The flag files keep what the script assigned; the definitions are read again below.
    scriptState_.flags().flush();
    archives_.mountAll();
    loadSettings();
    scriptState_.flags().load(config_);
    game_->messageWindow.speakerColours().load(config_);
    soundCommands_.loadVoiceCodes(config_);
    applySections(game, std::move(held));

    // Each script resumes at its line; one that is now shorter than that line resumes at
    // its first line.
    std::vector<RestoreRecord> records = scriptState_.restoreRecords();
    ScriptLibrary library(archives_);
    std::set<std::string> told; // a script the chain runs twice changed once
    for (RestoreRecord& record : records) {
        const std::shared_ptr<const ScriptFile> now = library.load(record.name);
        const auto was = std::find_if(before.begin(), before.end(),
                                      [&](const auto& kept) { return kept.first == record.name; });
        if (!now) continue; // its reader traced why; the step loop says it too
        if (was != before.end() && !sameLines(*was->second, *now) &&
            told.insert(record.name).second)
            trace_.write("reload: script\\" + record.name + " changed\n");
        const auto count = static_cast<uint32_t>(now->lines.count());
        if (record.line >= count && record.line > 0) {
            trace_.write("reload: script\\" + record.name + " has no line " +
                         std::to_string(record.line + 1) + " now (it has " + std::to_string(count) +
                         "); it resumes at its first line\n");
            record.line = 0;
        }
    }
    scriptState_.restore(std::move(records));
    trace_.write("reload: the game's files were read again\n");
    return true;
}

bool Engine::mainLoop() {
    for (;;) {
        if (!pump_.pumpEvents()) return true;
        // Finished effects and voices give their buffers back every turn.
        soundChannels_.releaseEffectsAndVoice();
        if (!game_->script.runFrame()) return false;
        if (game_->script.runner().rootEnded()) observer_.rootScriptEnded();
    }
}

void Engine::shutdownEngine() {
    // The flag files hold every value the script assigned.
    scriptState_.flags().flush();
    // 1. The read marks (only once start-up read them: an unread file is never replaced by
    //    an empty store). 2. A movie still playing stops; 3. the shortcut tables are
    //    constant data.
    if (readMarksLoaded_) readMarks_.save();
    if (moviePlayer_) moviePlayer_->close();
    // 4. Sound: every channel stops (the music's thread is joined), then the device.
    soundChannels_.shutdown();
    soundDevice_.close();
    // 5. Display services arrive with their subsystem.
    // 6. A window still open (preparing the script failed) is asked to close; no pump
    //    runs after this point, so the process simply ends with it.
    window_.requestClose();
    shutdownRan_ = true;
}

TitleInfo Engine::titleInfo() const {
    return TitleInfo{scriptState_.chapterName(), scriptState_.scriptMode() == ScriptMode::System,
                     scriptState_.playMinutes()};
}

void Engine::loadGameFonts() {
    velmira::loadGameFonts(config_, archives_, platform_.fonts());
}

void Engine::bindCommands() {
    CommandTable& commands = game_->script.runner().commands();
    soundCommands_.bind(commands);
    // system load|save|config: the screens the system actions open.
    commands.bind("system", [this](const TokenList& args) {
        const std::string_view what = args.token(0);
        if (what == "load") {
            game_->showSlots(SlotScreenMode::Load);
        } else if (what == "save") {
            game_->showSlots(SlotScreenMode::Save);
        } else if (what == "config") {
            showSettings();
        }
        return true;
    });
    // custom RESULT ENABLE: the script goes on with its next line whatever happened.
    commands.bind("custom", [this](const TokenList& args) {
        game_->clickChallenge.run(args.token(0), args.token(1));
        return true;
    });
    sceneCommands_.bind(commands);
    movieCommand_.bind(commands);
}

bool Engine::quickSave() {
    return game_ && game_->systemActions.quickSave();
}

bool Engine::showSettings() {
    platform::FormDialog* view = platform_.formDialog();
    if (!view) {
        trace_.write("the settings dialog: this platform shows no dialogs");
        return false;
    }
    SettingsDialog dialog = settingsDialog();
    window_.setEnabled(false);
    const platform::FormResult result = dialog.run(*view);
    window_.setEnabled(true);
    // The dialog's own loop swallowed the keys and buttons released while it was open.
    pump_.input().forgetHeldInput();
    // A screen mode chosen in the dialog takes effect at once, as the player expects of OK.
    if (result == platform::FormResult::Ok && preferences_.fullScreen != window_.fullScreen())
        window_.setFullScreen(preferences_.fullScreen);
    window_.refreshTitle();
    return true;
}

SettingsDialog Engine::settingsDialog() {
    VersionFacts version;
    version.title = platform::sjisToUtf8(settings_.title);
    version.vendor = platform::sjisToUtf8(settings_.vendor);
    version.version = platform::sjisToUtf8(settings_.version);
    version.date = platform::sjisToUtf8(settings_.date);
    version.compileDate = __DATE__;
    version.system = platform_.hostFacts();
    version.soundAvailable = soundChannels_.available();
    version.moviesAvailable = moviesPlayable();
    return SettingsDialog(preferences_, saveFolder_, soundChannels_, platform_.pad(),
                          platform_.clipboard(), std::move(version), trace_);
}

void Engine::prepareSettings() {
    platform::FormDialog* view = platform_.formDialog();
    if (view) view->prepare(settingsDialog().form());
}

} // namespace velmira
