// Process entry: reads the command line, picks the backend and runs the engine.
#include <cstdio>
#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>
#include <span>
#include <string>

#include "app/engine.h"
#include "app/game_identity.h"
#include "app/options.h"
#include "app/route_state.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/host_facts.h"
#include "platform/memory.h"
#include "resource/game_folder.h"
#include "script/script_messages.h"
#include "ui/report_lines.h"
#if defined(VELMIRA_HAVE_SDL) && __has_include("platform/sdl/sdl_platform.h")
#include "platform/sdl/sdl_platform.h"
#define VELMIRA_WINDOW_BACKEND 1
#endif

namespace {

namespace report = velmira::report;

// A headless run that could not do what its timeline asked (a shot, the --audio-out
// recording) ends with this status.
constexpr int kExitTimelineFailed = 3;
// A bad command line, timeline or game folder, or no display to show the game on.
constexpr int kExitUsage = 2;
// The allocator's pools shared by all threads (platform/memory.h).
constexpr int32_t kAllocatorArenas = 2;

#ifndef VELMIRA_VERSION
#define VELMIRA_VERSION "unknown"
#endif
// Where --help sends the player for the keys and the mouse.
constexpr char kKeysReference[] =
    "see \"Playing\" in the README (README.md in the source, or\n"
    "/usr/share/doc/velmira/README.md once installed) and velmira(6).";

std::string withSlash(std::string folder) {
    if (folder.empty() || folder.back() != '/') folder += '/';
    return folder;
}

const char* endingName(velmira::Engine::Ending ending) {
    using Ending = velmira::Engine::Ending;
    switch (ending) {
    case Ending::NotRun:
        return "not run";
    case Ending::SecondInstance:
        return "another copy runs";
    case Ending::NoWindow:
        return "no window";
    case Ending::StartScriptMissing:
        return "no start script";
    case Ending::Quit:
        return "quit";
    }
    return "?";
}

// What the engine did that a player would have seen, a line each in the report's wording
// (ui/report_lines.h): the headless run's report, and with --trace the real window's.
class ReportObserver : public velmira::EngineObserver {
  public:
    using Sink = std::function<void(const std::string& line)>;
    // sink: where the lines go (empty: nowhere).
    explicit ReportObserver(Sink sink) : sink_(std::move(sink)) {}
    void page(const velmira::PageEvent& event) override { report(report::page(event)); }
    void choiceShown(std::span<const velmira::OfferedChoice> choices) override {
        report(report::choiceShown(choices));
    }
    void choiceChosen(int32_t number) override { report(report::choiceClosed(number)); }
    void rootScriptEnded() override { report(report::rootScriptEnded()); }
    void saved(int32_t slot, bool ok) override { report(report::saved(slot, ok)); }
    void loaded(int32_t slot, bool ok) override { report(report::loaded(slot, ok)); }
    void historyOpened() override { report(report::historyOpened()); }
    void voiceReplayed(std::string_view voice, bool played) override {
        report(report::voiceReplayed(voice, played));
    }
    void slotScreenOpened(bool saveMode) override { report(report::slotScreenOpened(saveMode)); }
    void slotProtected(int32_t slot, bool on) override { report(report::slotProtected(slot, on)); }
    void slotDeleted(int32_t slot) override { report(report::slotDeleted(slot)); }
    void memoWritten(int32_t slot, std::string_view memo) override {
        report(report::memoWritten(slot, memo));
    }
    void screenClosed() override { report(report::screenClosed()); }
    void challenge(velmira::ChallengeEvent event) override { report(report::challenge(event)); }

  protected:
    void report(const std::string& line) {
        if (sink_) sink_(line);
    }

  private:
    Sink sink_;
};

// The headless program's side of the engine: what the run did, line by line in the run
// log (with --trace), and the player's hand at the choice menus (--choose, "choose N").
class HeadlessObserver final : public ReportObserver {
  public:
    // stateOut: where a --choose list that runs out writes the state (empty: nowhere).
    HeadlessObserver(velmira::platform::HeadlessPlatform& platform, bool report,
                     std::string stateOut)
        : ReportObserver(
              report ? Sink([&log = platform.log()](const std::string& line) { log.write(line); })
                     : Sink()),
          platform_(platform), stateOut_(std::move(stateOut)) {}
    // The engine whose state --route-state-out writes; before it runs.
    void attach(velmira::Engine& engine) { engine_ = &engine; }
    void choiceShown(std::span<const velmira::OfferedChoice> choices) override {
        const std::string shown = report::choiceShown(choices);
        report(shown);
        std::vector<velmira::platform::ScriptedChooser::Offer> offers;
        std::vector<std::string> texts;
        for (const velmira::OfferedChoice& c : choices) {
            if (!c.enabled || c.x < 0) continue;
            offers.push_back({c.number, c.x, c.y});
            texts.push_back(report::choiceText(c));
        }
        offer(std::move(offers), std::move(texts), shown);
    }
    void choiceChosen(int32_t number) override {
        ReportObserver::choiceChosen(number);
        platform_.chooser().closed();
    }
    void rootScriptEnded() override {
        ReportObserver::rootScriptEnded();
        // A route of --choose ends where the story starts over.
        if (!platform_.chooser().listGiven()) return;
        ending_ = report::kRouteRootEnded;
        platform_.events().postQuit();
    }

    void lineRun(std::string_view name, uint32_t line) override {
        if (!platform_.chooser().listGiven()) return;
        auto it = linesRun_.find(name);
        if (it == linesRun_.end())
            it = linesRun_.emplace(std::string(name), std::set<uint32_t>{}).first;
        it->second.insert(line);
    }
    // The lines a --choose route ran, per script (Shift-JIS names, 0-based lines).
    const std::map<std::string, std::set<uint32_t>, std::less<>>& linesRun() const {
        return linesRun_;
    }

    // The choices a click could take at the menu where the list was used up.
    const std::vector<int32_t>& offered() const { return offered_; }
    // The same as "number text" (UTF-8).
    const std::vector<std::string>& offeredTexts() const { return offeredTexts_; }
    // The state written where the list ran out (empty key: none).
    const velmira::RouteStateWritten& stateWritten() const { return stateWritten_; }
    // How a --choose route ended, for its last report line.
    std::string routeEnding() const {
        if (!ending_.empty()) return ending_;
        if (platform_.events().maxMsReached()) return std::string(report::kRouteCut);
        return std::string(report::kRouteQuit);
    }
    void challenge(velmira::ChallengeEvent event) override {
        ReportObserver::challenge(event);
        if (event == velmira::ChallengeEvent::Started) {
            // A route takes a challenge as a choice: 1 clicks the clock, 2 lets the time
            // run out (nothing to click).
            const velmira::Point clock = velmira::ClickChallenge::kTarget;
            offer({{1, clock.x, clock.y}, {2, -1, -1}},
                  {std::string(report::kChallengeClick), std::string(report::kChallengeWait)},
                  std::string(report::kChallengeOffer));
            return;
        }
        platform_.chooser().closed();
    }

  private:
    // Offers a choice point (a menu, a challenge) to the chooser: with a --choose list it
    // takes the next number, or ends the run where the list runs out or names no offer.
    void offer(std::vector<velmira::platform::ScriptedChooser::Offer> offers,
               std::vector<std::string> texts, const std::string& shown) {
        using Answer = velmira::platform::ScriptedChooser::Answer;
        velmira::platform::ScriptedChooser& chooser = platform_.chooser();
        const int32_t wanted = chooser.next();
        std::vector<int32_t> numbers;
        for (const auto& o : offers)
            numbers.push_back(o.number);
        switch (chooser.offer(std::move(offers))) {
        case Answer::Chosen:
        case Answer::Waiting:
            return;
        case Answer::RanOut:
            ending_ = report::ranOutEnding(shown);
            offered_ = std::move(numbers);
            offeredTexts_ = std::move(texts);
            if (!stateOut_.empty() && engine_ &&
                !velmira::writeRouteState(*engine_, stateOut_, stateWritten_)) {
                stateWritten_ = {};
                std::cerr << "velmira: cannot write the route state " << stateOut_ << "\n";
            }
            break;
        case Answer::NotOffered:
            ending_ = report::notOfferedEnding(wanted, shown);
            break;
        }
        // The run has done what it was asked.
        platform_.events().postQuit();
    }

    velmira::platform::HeadlessPlatform& platform_;
    std::string stateOut_;
    velmira::Engine* engine_ = nullptr;
    velmira::RouteStateWritten stateWritten_;
    std::string ending_;
    std::vector<int32_t> offered_;
    std::vector<std::string> offeredTexts_;
    std::map<std::string, std::set<uint32_t>, std::less<>> linesRun_;
};

// A folder that holds no game is the player's mistake, told in one line before any window
// opens; false then. Archives that cannot be used are named one a line, and the game goes
// on without them when it can.
// named: the player gave GAME_DIR (else the program's own folder was tried).
// A configuration the engine will not read as the game meant is told the same way.
bool holdsAGame(const std::string& gameFolder, bool named, velmira::GameFolderCheck& check) {
    check = velmira::checkGameFolder(gameFolder);
    for (const std::string& archive : check.unusableArchives)
        std::cerr << "velmira: " << gameFolder << archive
                  << (check.problem.empty() ? "; the game goes on without it" : "") << "\n";
    if (!check.configurationProblem.empty())
        std::cerr << "velmira: " << gameFolder << " " << check.configurationProblem << "\n";
    if (check.problem.empty()) return true;
    std::cerr << "velmira: " << gameFolder << " " << check.problem
              << (named ? "" : " (name the game's folder: velmira GAME_DIR)") << "\n";
    return false;
}

// A game whose start script could not be read ends at once; the player is told which
// archives were searched.
void tellWhyItEnded(velmira::Engine::Ending ending, const std::string& gameFolder,
                    const velmira::GameFolderCheck& check) {
    if (ending != velmira::Engine::Ending::StartScriptMissing) return;
    std::cerr << "velmira: " << gameFolder << " cannot start: ";
    if (check.archives.empty()) {
        std::cerr << "data/script/start.txt cannot be read\n";
        return;
    }
    std::cerr << "no archive holds script\\start.txt (searched ";
    const char* separator = "";
    for (const std::string& archive : check.archives) {
        std::cerr << separator << archive;
        separator = ", ";
    }
    std::cerr << ", and the folder data/script/)\n";
}

int runHeadless(const velmira::Options& options, velmira::EnginePaths paths,
                velmira::Trace& trace) {
    using namespace velmira;
    platform::HeadlessOptions headless;
    headless.maxMs = options.maxMs;
    headless.audioOutPath = options.audioOutPath;
    if (options.date) headless.startDate = *options.date;
    headless.choose = options.choose;
    std::string error;
    if (!options.timelinePath.empty() &&
        !platform::Timeline::load(options.timelinePath, headless.timeline, error)) {
        std::cerr << "velmira: " << error << "\n";
        return kExitUsage;
    }
    std::vector<uint8_t> startSections;
    if (!options.routeState.empty() && !readRouteState(options.routeState, startSections)) {
        std::cerr << "velmira: cannot read the route state " << options.routeState << "\n";
        return kExitUsage;
    }
    GameFolderCheck check;
    if (!holdsAGame(paths.gameFolder, !options.gameDir.empty(), check)) return kExitUsage;
    if (options.trace)
        headless.log = [](std::string_view line) { std::cerr << "headless " << line << "\n"; };
    platform::HeadlessPlatform platform(std::move(headless));
    // Trace lines carry the virtual time like the report lines around them:
    // "trace 1200 ms: エラー（start.txt:14）: unknown command "bgmm"".
    platform::RunLog traceLog(platform.clock(), [](std::string_view line) {
        std::string utf8 = platform::sjisToUtf8(line);
        while (!utf8.empty() && utf8.back() == '\n')
            utf8.pop_back();
        std::cerr << "trace " << utf8 << "\n";
    });
    // A --choose route reports the script lines that failed on it.
    std::vector<std::string> failedLines;
    if (options.trace || options.choose) {
        trace.setSink([&](std::string_view text) {
            if (options.trace) traceLog.write(text);
            if (!options.choose) return;
            std::string line = platform::sjisToUtf8(text);
            if (report::isErrorLine(line)) failedLines.push_back(std::move(line));
        });
    }
    Engine::Ending ending;
    bool shutdownRan;
    report::Route route;
    {
        // The engine (and with it whatever it plays) is gone before the recording ends.
        // The report is built only when it is printed.
        HeadlessObserver observer(platform, options.trace, options.routeStateOut);
        Engine engine(platform, std::move(paths), trace, observer, options.author);
        observer.attach(engine);
        if (!startSections.empty()) engine.startFrom(std::move(startSections));
        ending = engine.run();
        shutdownRan = engine.shutdownRan();
        route.ending = observer.routeEnding();
        route.offered = observer.offered();
        route.offeredTexts = observer.offeredTexts();
        route.state = observer.stateWritten().key;
        route.statePlace = platform::sjisToUtf8(observer.stateWritten().place);
        for (const auto& [name, lines] : observer.linesRun())
            route.ran.emplace_back(platform::sjisToUtf8(name), lines);
    }
    tellWhyItEnded(ending, paths.gameFolder, check);
    std::string audioError;
    const bool audioWritten = platform.finishAudioOut(audioError);
    if (options.trace) platform.log().write(report::runEnded(endingName(ending), shutdownRan));
    if (options.choose) {
        // The route: the choices taken, how it ended and the lines that failed on it.
        route.taken = platform.chooser().taken();
        route.ms = platform.clock().now();
        route.failed = std::move(failedLines);
        std::cout << report::formatRoute(route);
    }
    int status = 0;
    for (const auto& shot : platform.failedShots()) {
        std::cerr << "velmira: timeline:" << shot.line << ": cannot write the shot " << shot.path
                  << "\n";
        status = kExitTimelineFailed;
    }
    if (!audioWritten) {
        std::cerr << "velmira: cannot write the sound file " << options.audioOutPath << ": "
                  << audioError << "\n";
        status = kExitTimelineFailed;
    }
    trace.setSink(nullptr); // the trace log goes with this function
    return status;
}

} // namespace

int main(int argc, char** argv) {
    using namespace velmira;
    // A file-size limit makes writes fail as a full disk does, instead of ending the game.
    platform::ignoreFileSizeSignal();
    // Before any thread starts: a long session stays at the size it reached early on.
    platform::limitAllocatorArenas(kAllocatorArenas);
    Options options;
    std::string error;
    if (!parseOptions(argc, argv, options, error)) {
        std::cerr << "velmira: " << error << "\n" << kUsage;
        return kExitUsage;
    }
    if (options.help) {
        std::cout << helpText(kKeysReference);
        return 0;
    }
    if (options.version) {
        std::cout << "velmira " VELMIRA_VERSION "\n";
        return 0;
    }

    const std::string gameDir =
        options.gameDir.empty() ? platform::executableFolder() : withSlash(options.gameDir);
    EnginePaths paths{gameDir + "data/",
                      options.saveDir.empty() ? std::string() : withSlash(options.saveDir), gameDir,
                      platform::userDataFolder()};

    Trace trace;
    if (options.trace)
        trace.setSink([](std::string_view text) {
            std::string utf8 = platform::sjisToUtf8(text);
            if (utf8.empty() || utf8.back() != '\n') utf8 += '\n';
            std::fputs(utf8.c_str(), stderr);
        });

    if (options.headless) return runHeadless(options, std::move(paths), trace);
    GameFolderCheck check;
    if (!holdsAGame(gameDir, !options.gameDir.empty(), check)) return kExitUsage;
#ifdef VELMIRA_WINDOW_BACKEND
    // The desktop learns whose windows these are before the backend starts.
    const GameIdentity identity = readGameIdentity(paths.dataFolder);
    platform::SdlPlatformOptions sdl;
    sdl.windowClass = identity.windowClass;
    sdl.appName = identity.title;
    sdl.scale = options.scale;
    sdl.filter = options.filter == ScaleFilter::Sharp    ? platform::ScaleFilter::Sharp
                 : options.filter == ScaleFilter::Smooth ? platform::ScaleFilter::Smooth
                                                         : platform::ScaleFilter::Auto;
    sdl.note = [&trace](std::string_view text) { trace.write(text); };
    // A game nobody can see would run until it is killed.
    if (const std::string missing = platform::SdlPlatform::missingDisplay(sdl); !missing.empty()) {
        std::cerr << "velmira: " << missing << "; use --headless to run without one\n";
        return kExitUsage;
    }
    platform::SdlPlatform platform(std::move(sdl));
    // With --trace the real window reports what the player sees as a headless run does,
    // with the milliseconds since the start: "window 2310 ms: message revealed".
    ReportObserver observer(
        options.trace ? ReportObserver::Sink([&platform](const std::string& line) {
            std::cerr << "window " << platform.clock().now() << " ms: " << line << "\n";
        })
                      : ReportObserver::Sink());
    Engine engine(platform, std::move(paths), trace, observer, options.author);
    const Engine::Ending ending = engine.run();
    if (ending == Engine::Ending::SecondInstance)
        std::cerr << "velmira: " << identity.title
                  << " is already running: its window comes to the front\n";
    tellWhyItEnded(ending, gameDir, check);
    return 0;
#else
    std::cerr << "velmira: built without a window backend; use --headless\n";
    return 2;
#endif
}
