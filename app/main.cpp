// Process entry: reads the command line, picks the backend and runs the engine.
#include <cstdio>
#include <iostream>
#include <memory>
#include <span>
#include <string>

#include "app/engine.h"
#include "app/options.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "platform/headless/headless_platform.h"
#include "platform/system_facts.h"
#include "resource/game_folder.h"
#if defined(VELMIRA_HAVE_SDL) && __has_include("platform/sdl/sdl_platform.h")
#include "platform/sdl/sdl_platform.h"
#define VELMIRA_WINDOW_BACKEND 1
#endif

namespace {

// A headless run that could not do what its timeline asked (a shot, the --audio-out
// recording) ends with this status.
constexpr int kExitTimelineFailed = 3;
// A bad command line, timeline or game folder.
constexpr int kExitUsage = 2;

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
    case Ending::InitialiseFailed:
        return "start-up failed";
    case Ending::StartScriptMissing:
        return "no start script";
    case Ending::Quit:
        return "quit";
    }
    return "?";
}

// A page as the headless report tells it: `message "text" (name)` when it is shown, the
// text as the backlog keeps it with its line breaks as "/"; then how it ended.
std::string describePage(const velmira::PageEvent& page) {
    using Kind = velmira::PageEvent::Kind;
    switch (page.kind) {
    case Kind::Shown: {
        std::string text = velmira::platform::sjisToUtf8(page.text);
        for (char& c : text)
            if (c == '\n') c = '/';
        std::string line = "message \"" + text + "\"";
        if (!page.name.empty()) line += " (" + velmira::platform::sjisToUtf8(page.name) + ")";
        return line;
    }
    case Kind::Revealed:
        return "message revealed";
    case Kind::Advanced:
        return "message advanced";
    case Kind::AutoAdvanced:
        return "message advanced automatically";
    case Kind::Skipped:
        return "message skipped";
    case Kind::Left:
        return "message left";
    }
    return "message";
}

// A choice menu as the headless report tells it: `choice shown: 1 はい, 3 いいえ` (the
// hidden lines left out), a map choice as its icon at its place (`2 lamp at lens`), one
// that cannot be taken marked `(disabled)`; `choice shown: none` when every line was hidden.
std::string describeChoices(std::span<const velmira::OfferedChoice> choices) {
    using velmira::platform::sjisToUtf8;
    std::string line = "choice shown:";
    if (choices.empty()) return line + " none";
    const char* separator = " ";
    for (const velmira::OfferedChoice& c : choices) {
        line += separator + std::to_string(c.number) + " " + sjisToUtf8(c.text);
        if (!c.place.empty()) line += " at " + sjisToUtf8(c.place);
        if (!c.enabled) line += " (disabled)";
        separator = ", ";
    }
    return line;
}

// The headless report's side of the engine: what the run did, line by line in the run log.
class ReportObserver final : public velmira::EngineObserver {
  public:
    explicit ReportObserver(velmira::platform::RunLog& log) : log_(log) {}
    void page(const velmira::PageEvent& event) override { log_.write(describePage(event)); }
    void choiceShown(std::span<const velmira::OfferedChoice> choices) override {
        log_.write(describeChoices(choices));
    }
    void choiceChosen(int32_t number) override {
        log_.write(number > 0 ? "choice " + std::to_string(number) + " chosen" : "choice left");
    }
    void saved(int32_t slot, bool ok) override {
        log_.write((ok ? "saved slot " : "could not save slot ") + std::to_string(slot));
    }
    void loaded(int32_t slot, bool ok) override {
        log_.write((ok ? "loaded slot " : "could not load slot ") + std::to_string(slot));
    }
    void historyOpened() override { log_.write("history opened"); }
    // `voice replayed keeper\ro_003`, with ` (silent)` when nothing could sound.
    void voiceReplayed(std::string_view voice, bool played) override {
        log_.write("voice replayed " + velmira::platform::sjisToUtf8(voice) +
                   (played ? "" : " (silent)"));
    }
    void screenClosed() override { log_.write("screen closed"); }

  private:
    velmira::platform::RunLog& log_;
};

// A folder that holds no game is the player's mistake, told in one line before any window
// opens; false then.
// named: the player gave GAME_DIR (else the program's own folder was tried).
bool holdsAGame(const std::string& gameFolder, bool named) {
    const std::string lacks = velmira::whatGameFolderLacks(gameFolder);
    if (lacks.empty()) return true;
    std::cerr << "velmira: " << gameFolder << " holds no game: " << lacks
              << (named ? "" : " (name the game's folder: velmira GAME_DIR)") << "\n";
    return false;
}

int runHeadless(const velmira::Options& options, velmira::EnginePaths paths,
                velmira::Trace& trace) {
    using namespace velmira;
    platform::HeadlessOptions headless;
    headless.maxMs = options.maxMs;
    headless.audioOutPath = options.audioOutPath;
    if (options.date) headless.startDate = *options.date;
    std::string error;
    if (!options.timelinePath.empty() &&
        !platform::Timeline::load(options.timelinePath, headless.timeline, error)) {
        std::cerr << "velmira: " << error << "\n";
        return kExitUsage;
    }
    if (!holdsAGame(paths.gameFolder, !options.gameDir.empty())) return kExitUsage;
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
    if (options.trace) trace.setSink([&traceLog](std::string_view text) { traceLog.write(text); });
    Engine::Ending ending;
    bool shutdownRan;
    {
        // The engine (and with it whatever it plays) is gone before the recording ends.
        // The report is built only when it is printed.
        ReportObserver report(platform.log());
        EngineObserver nobody;
        Engine engine(platform, std::move(paths), trace,
                      options.trace ? static_cast<EngineObserver&>(report) : nobody);
        ending = engine.run();
        shutdownRan = engine.shutdownRan();
    }
    std::string audioError;
    const bool audioWritten = platform.finishAudioOut(audioError);
    if (options.trace)
        platform.log().write(std::string("run ended: ") + endingName(ending) +
                             (shutdownRan ? ", shutdown ran" : ""));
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
    if (!holdsAGame(gameDir, !options.gameDir.empty())) return kExitUsage;
#ifdef VELMIRA_WINDOW_BACKEND
    platform::SdlPlatformOptions sdl;
    sdl.scale = options.scale;
    sdl.filter = options.filter == ScaleFilter::Sharp    ? platform::ScaleFilter::Sharp
                 : options.filter == ScaleFilter::Smooth ? platform::ScaleFilter::Smooth
                                                         : platform::ScaleFilter::Auto;
    sdl.note = [&trace](std::string_view text) { trace.write(text); };
    platform::SdlPlatform platform(std::move(sdl));
    EngineObserver nobody;
    Engine engine(platform, std::move(paths), trace, nobody);
    engine.run();
    return 0;
#else
    std::cerr << "velmira: built without a window backend; use --headless\n";
    return 2;
#endif
}
