#include "app/engine.h"

#include <algorithm>

#include "app/popup_menu.h"
#include "graphics/blitter.h"
#include "platform/encoding.h"
#include "resource/member_limits.h"
#include "resource/sjis.h"
#include "script/flag_store.h"
#include "text/game_fonts.h"
#include "ui/settings_dialog.h"

namespace velmira {

Engine::Engine(platform::Platform& platform, EnginePaths paths, Trace& trace,
               EngineObserver& observer)
    : platform_(platform), moviePlayer_(platform.moviePlayer()), observer_(observer), trace_(trace),
      namedSaveFolder_(std::move(paths.saveFolder)), gameFolder_(std::move(paths.gameFolder)),
      userDataFolder_(std::move(paths.userDataFolder)),
      archives_(std::move(paths.dataFolder), trace), saveFolder_(SaveFolder::none(&trace)),
      readMarks_(saveFolder_, trace),
      window_(platform.window(), platform.events(), platform.dialogs(), platform.trayIcon(),
              settings_, preferences_, *this, moviePlayer_),
      overlay_(platform.clock(), platform.fonts()),
      pump_(platform.events(), platform.clock(), window_, preferences_, platform.pad(), &overlay_,
            &buttons_, [this](PumpTurn turn) { onPumpTurn(turn); }),
      script_(pump_, window_, platform.clock(), archives_, trace, saveFolder_, preferences_,
              scriptScreens_, scriptScreens_, readMarks_, observer),
      picturePrefetch_(archives_, platform.threads(), script_.runner(), pictureCache_),
      soundDevice_(platform.audioOutput()),
      soundChannels_(&soundDevice_, archives_, preferences_, platform.clock(), platform.threads()) {
}

void Engine::onPumpTurn(PumpTurn turn) {
    // Flag values that changed reach the disk a few times a second, and at once before the
    // pump blocks (the player may be gone for good), a folder that refused them asked at most
    // four times a second; new read marks every few minutes.
    FlagStore& flags = script_.runner().flags();
    if (turn != PumpTurn::Polling)
        flags.flushBeforeWaiting(platform_.clock().now());
    else
        flags.flushIfDue(platform_.clock().now());
    readMarks_.saveIfDue(platform_.clock().now());
    picturePrefetch_.lookAhead();
    holdScreenSaverWhileWatched();
    // A notice that ended or a play mode entered shows at once, whatever the loop draws.
    if (screen_) screen_->refreshOverlay();
    // The first page the player reads gives the time to make the settings dialog, whose
    // first opening would otherwise start the toolkit and build every widget.
    if (turn == PumpTurn::PlayerWait && !settingsPrepared_) {
        settingsPrepared_ = true;
        prepareSettings();
    }
}

Engine::~Engine() = default;

void Engine::holdScreenSaverWhileWatched() {
    const bool movie = moviePlayer_ && moviePlayer_->playing();
    platform_.window().holdScreenSaver(movie                        ? "Playing a movie"
                                       : pump_.input().isAutoMode() ? "Reading in auto mode"
                                                                    : "");
}

void Engine::loadSettings() {
    config_.load(archives_);
    settings_.read(config_, platform_.systemFacts().hasMmx);
}

Engine::Ending Engine::run() {
    // 1-3. Only "system.dat" is mounted while the settings that shape the window are read.
    archives_.mountSystem();
    loadSettings();

    // 4. One running copy per ProductID.
    if (platform_.instanceLock().claim(settings_.productId) ==
        platform::InstanceClaim::AlreadyRunning)
        return ending_ = Ending::SecondInstance;

    // 5. The main window; without it the process simply ends.
    if (!window_.create()) return ending_ = Ending::NoWindow;

    // 6-8.
    initialiseEngine();
    script_.requestRestart();
    if (!startSections_.empty()) saves_->loadBody(std::move(startSections_));
    ending_ = mainLoop() ? Ending::Quit : Ending::StartScriptMissing;

    // 9-10.
    shutdownEngine();
    return ending_;
}

void Engine::initialiseEngine() {
    // 1. Screen buffers. They keep the screen size of the first settings reading, as the
    //    window does; a failure only leaves the screen unpainted.
    screen_ = std::make_unique<Screen>(
        platform_.window(), platform_.clock(), pump_, archives_, preferences_,
        ScreenSize{settings_.screenWidth, settings_.screenHeight}, moviePlayer_, &pictureCache_,
        &overlay_, [this] { return sceneModeOf(script_.runner().scriptMode()); });
    screen_->createBuffers();
    screenHost_ = std::make_unique<EngineScreenHost>(pump_, *screen_, buttons_, platform_.window(),
                                                     platform_.clock());
    // 2. Splash on a black screen (the buffers start black). Only "system.dat" and loose
    //    files are visible yet.
    OwnedSurface& front = screen_->frames().front;
    if (!settings_.splashImage.empty()) {
        Image splash;
        if (splash.load(archives_, settings_.splashImage)) copy(front, splash, 0, 0);
    }
    screen_->frames().frontChanged();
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
    // 7. The shortcut tables are constant data (app/accelerators.h): nothing to build.
    // 8. The backlog starts empty.
    backlog_.clear();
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
    screen_->transitions().setMmx(settings_.enableMmx);
    // 14. The whole scene is composed by the first update.
    screen_->layers().markForRecomposition();
    // 15-16. Script display mode (which lays out the message window) and the flag
    //     definitions and files.
    loadGameFonts();
    createMessageDisplay();
    createChoiceMenu();
    createClickChallenge();
    script_.initialise(settings_, config_);
    bindSceneCommands();
    // 17. The save folder was chosen before the preferences (the save slots use it, made
    //     with the message display). 18. The read marks, which the step loop keeps from now on.
    readMarks_.load();
    readMarksLoaded_ = true;
}

bool Engine::mainLoop() {
    for (;;) {
        if (!pump_.pumpMessages()) return true;
        // Finished effects and voices give their buffers back every turn.
        soundChannels_.releaseEffectsAndVoice();
        if (!script_.runFrame()) return false;
        if (script_.runner().rootEnded()) observer_.rootScriptEnded();
    }
}

void Engine::shutdownEngine() {
    // The flag files hold every value the script assigned.
    script_.runner().flags().flush();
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

void Engine::paint() {
    if (screen_) screen_->paint();
}

void Engine::loadGameFonts() {
    velmira::loadGameFonts(config_, archives_, platform_.fonts());
}

void Engine::createMessageDisplay() {
    ScriptRunner& runner = script_.runner();
    // The clock box's variables are the game's to define; a game without a clock does not
    // get a trace line for every change of display mode.
    messageWindow_ = std::make_unique<MessageWindow>(
        platform_.fonts(), messageGlyphs_, archives_, preferences_,
        [&runner](std::string_view name) {
            return runner.flags().isDefined(name) ? runner.flags().lookup(name) : 0;
        });
    messageWindow_->speakerColours().load(config_);
    soundCommands_ = std::make_unique<SoundCommands>(soundChannels_, pump_, backlog_,
                                                     runner.flags(), preferences_);
    soundCommands_->loadVoiceCodes(config_);
    soundCommands_->bind(runner.commands());
    // The history replays its voices through the sound commands.
    backlogScreen_ =
        std::make_unique<BacklogScreen>(*screenHost_, archives_, backlog_, platform_.fonts(),
                                        writerGlyphs_, *soundCommands_, observer_);
    memoEditor_ = std::make_unique<MemoEditor>(*screenHost_, platform_.textEntry(),
                                               platform_.fonts(), writerGlyphs_, trace_);
    saves_ = std::make_unique<SaveSlots>(saveFolder_, platform_.calendar(),
                                         SavedGame{runner, soundChannels_, screen_->layers(),
                                                   backlog_, screen_->frames().scene, &readMarks_},
                                         observer_);
    saveScreen_ =
        std::make_unique<SaveLoadScreen>(*screenHost_, archives_, *saves_, platform_.fonts(),
                                         writerGlyphs_, memoEditor_.get(), overlay_, observer_);
    systemActions_ = std::make_unique<SystemActions>(
        *screenHost_, window_, runner, *saves_, static_cast<SystemScreens&>(*this), overlay_,
        [this] { showPopupMenu(platform_.popupMenu(), window_, pump_.input()); });
    bindSystemCommand();
    messageDisplay_ =
        std::make_unique<MessageDisplay>(*screenHost_, *systemActions_, *messageWindow_, backlog_,
                                         preferences_, observer_, soundCommands_.get());
}

void Engine::createChoiceMenu() {
    ScriptRunner& runner = script_.runner();
    choiceMenu_ = std::make_unique<ChoiceMenu>(*screenHost_, *systemActions_, archives_,
                                               *messageWindow_, runner, platform_.fonts(),
                                               writerGlyphs_, preferences_, observer_);
}

void Engine::createClickChallenge() {
    ScriptRunner& runner = script_.runner();
    clickChallenge_ =
        std::make_unique<ClickChallenge>(*screenHost_, archives_, *messageWindow_, soundChannels_,
                                         runner.flags(), preferences_, trace_, observer_);
    // custom RESULT ENABLE: the script goes on with its next line whatever happened.
    runner.commands().bind("custom", [this](const TokenList& args) {
        clickChallenge_->run(args.token(0), args.token(1));
        return true;
    });
}

bool Engine::quickSave() {
    return systemActions_ && systemActions_->quickSave();
}

void Engine::showHistory() {
    backlogScreen_->show();
}

bool Engine::showSlots(SlotScreenMode mode) {
    return saveScreen_->show(mode);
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
    version.system = platform_.systemFacts();
    version.soundAvailable = soundChannels_.available();
    version.moviesAvailable = moviesPlayable();
    return SettingsDialog(preferences_, saveFolder_, soundChannels_, platform_.pad(),
                          platform_.clipboard(), std::move(version), trace_);
}

void Engine::prepareSettings() {
    platform::FormDialog* view = platform_.formDialog();
    if (view) view->prepare(settingsDialog().form());
}

void Engine::bindSystemCommand() {
    script_.runner().commands().bind("system", [this](const TokenList& args) {
        const std::string_view what = args.token(0);
        if (what == "load") {
            showSlots(SlotScreenMode::Load);
        } else if (what == "save") {
            showSlots(SlotScreenMode::Save);
        } else if (what == "config") {
            showSettings();
        }
        return true;
    });
}

void Engine::bindSceneCommands() {
    ScriptRunner& runner = script_.runner();
    sceneCommands_ = std::make_unique<SceneCommands>(
        *screen_, pump_, platform_.clock(), runner,
        [this](int32_t action) { return window_.serveScreenModeAction(action); });
    sceneCommands_->bind(runner.commands());
    movieCommand_ =
        std::make_unique<MovieCommand>(*screen_, pump_, window_, platform_.clock(), soundChannels_,
                                       preferences_, moviePlayer_, trace_, gameFolder_);
    movieCommand_->bind(runner.commands());
}

} // namespace velmira
