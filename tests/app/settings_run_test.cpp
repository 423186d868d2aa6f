// The settings dialog in the whole engine on the headless platform: what opens it, and OK
// and cancel seen in "velmira.cfg", driven by the timeline's dialog steps.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "support/engine_run.h"
#include "support/slot_game.h"

namespace velmira {
namespace {

using test::TempGame;

// The report line for the settings dialog opening, shared by the first and last tests.
constexpr char kOpened[] = "dialog \"コンフィグ\" opened";

// A page that waits for the player, with the message box's gear button.
void addWaitingGame(const TempGame& game, std::string_view script = "あ。\n\n.wait 1000000\n") {
    test::GameSetup setup;
    // The gear button's picture, a plain grey 30 x 90 PNG, added alongside the waiting script.
    setup.member("img\\sys_box_config.png", test::plainPng(30, 90, {200, 200, 200, 255}));
    test::addGame(game, script, setup);
}

// Reads a whole file as bytes. A file that cannot be opened gives an empty vector, so a missing
// file and an empty one compare equal.
std::vector<uint8_t> fileBytes(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

TEST(SettingsRun, EveryWayToTheDialogOpensIt) {
    const struct {
        const char* name;
        const char* timeline;
    } ways[] = {
        {"Esc", "500 key Escape\n"},
        {"numeric pad +", "500 key KP_Add\n"},
        {"middle button", "500 mclick 400 300\n"},
        {"popup menu", "400 menu 22\n500 rclick 400 300\n"},
        {"message box gear", "500 click 558 582\n"},
    };
    // Each way gets a fresh game and engine, so the count of opened dialogs starts at zero for
    // every way. The cancel step at 400 is timed before each way's opening input at 500.
    for (const auto& way : ways) {
        TempGame game;
        addWaitingGame(game);
        test::HeadlessEngine run(
            game, test::timeline(std::string("400 dialog cancel\n") + way.timeline), 2000);
        ASSERT_EQ(run.engine.run(), Engine::Ending::Quit) << way.name;
        EXPECT_TRUE(run.report.says(kOpened)) << way.name;
        EXPECT_TRUE(run.report.says("dialog \"コンフィグ\" closed: cancel")) << way.name;
        // Exactly one opening per way shows the input opened the dialog once and nothing else
        // opened it again.
        EXPECT_EQ(run.platform.formDialog()->opened(), 1) << way.name;
    }
}

TEST(SettingsRun, OkWritesWhatWasSetAndCancelLeavesTheFile) {
    TempGame game;
    addWaitingGame(game);
    {
        test::HeadlessEngine run(game,
                                 test::timeline("400 dialog set textSpeedUnread 4\n"
                                                "400 dialog set bgmVolume 80\n"
                                                "400 dialog set fullScreen 1\n"
                                                "400 dialog set titlePlayTime 1\n"
                                                "400 dialog ok\n"
                                                "500 key Escape\n"),
                                 2000);
        ASSERT_EQ(run.engine.run(), Engine::Ending::Quit);
        EXPECT_TRUE(run.report.says("dialog set textSpeedUnread 4"));
        // After OK: the new screen mode at once, the title with the play time.
        const auto& lines = run.report.lines;
        // Finds the close line by its ending, since report lines begin with their time.
        const auto ok = std::find_if(lines.begin(), lines.end(), [](const std::string& line) {
            return line.ends_with("dialog \"コンフィグ\" closed: ok");
        });
        ASSERT_NE(ok, lines.end());
        // Guarantees that ok[1] and ok[2] exist before they are read.
        ASSERT_GE(lines.end() - ok, 3);
        // The screen mode is switched on the very next line after OK, before the title changes.
        EXPECT_TRUE(ok[1].ends_with("full screen")) << ok[1];
        EXPECT_NE(ok[2].find("title \"テスト"), std::string::npos) << ok[2];
        EXPECT_NE(ok[2].find("[0:00]"), std::string::npos) << ok[2];
    }
    UserPreferences saved;
    saved.load(SaveFolder(game.saveFolder()));
    EXPECT_EQ(saved.textSpeedUnread, 4);
    EXPECT_EQ(saved.bgmVolume, 80);
    EXPECT_EQ(saved.buttonActions[kInputSpace], kActionAdvance); // the list's first entry
    // The read-text speed was never set in the dialog, so this checks that OK saved the untouched
    // value as 2.
    EXPECT_EQ(saved.textSpeedRead, 2);

    // The file as OK left it. The cancel run below changes two settings and must leave every byte
    // as it was.
    const std::vector<uint8_t> before = fileBytes(game.saveFolder() + kPreferencesFile);
    {
        test::HeadlessEngine run(game,
                                 test::timeline("400 dialog set textSpeedUnread 0\n"
                                                "400 dialog set bgmVolume 10\n"
                                                "400 dialog cancel\n"
                                                "500 key Escape\n"),
                                 2000);
        ASSERT_EQ(run.engine.run(), Engine::Ending::Quit);
        EXPECT_TRUE(run.report.says("dialog \"コンフィグ\" closed: cancel"));
    }
    EXPECT_EQ(fileBytes(game.saveFolder() + kPreferencesFile), before);
}

TEST(SettingsRun, TheSystemCommandOpensItAndAPlatformWithoutDialogsIsTraced) {
    TempGame game;
    // The script opens the dialog itself with `.system config` after a 100 ms wait, so no input is
    // needed.
    addWaitingGame(game, ".wait 100\n.system config\nあ。\n\n.wait 1000000\n");
    {
        test::HeadlessEngine run(
            game, test::timeline("0 dialog press copy\n0 dialog set skipAll 1\n0 dialog ok\n"),
            1000);
        ASSERT_EQ(run.engine.run(), Engine::Ending::Quit);
        EXPECT_TRUE(run.report.says(kOpened));
        // The version report, copied: the game's title from its settings.
        EXPECT_TRUE(run.report.says("clipboard| [Product info]"));
        EXPECT_TRUE(run.report.says("clipboard| Title：テスト"));
        EXPECT_TRUE(run.report.says("clipboard| Name：鷺舟 汎式β"));
    }
    UserPreferences saved;
    saved.load(SaveFolder(game.saveFolder()));
    // skipAll was set before OK, so it reaches the saved preferences.
    EXPECT_TRUE(saved.skipAll);

    test::RunReport report;
    platform::HeadlessOptions options = report.options(platform::HeadlessOptions{{}, 1000});
    // A second run on the same game, with the same `.system config`, on a platform that has no
    // form dialog. The engine is built by hand so its trace can go to a collecting sink.
    options.formDialog = false;
    platform::HeadlessPlatform platform(std::move(options));
    Trace trace;
    std::vector<std::string> traced;
    trace.setSink([&traced](std::string_view line) { traced.emplace_back(line); });
    // An observer with no reactions, as the Engine constructor requires one.
    EngineObserver nobody;
    Engine engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                  nobody);
    ASSERT_EQ(engine.run(), Engine::Ending::Quit);
    // With no dialog to show, the run still ends with Quit, and the refusal appears only as a
    // trace line.
    EXPECT_NE(std::find(traced.begin(), traced.end(),
                        "the settings dialog: this platform shows no dialogs"),
              traced.end());
}

} // namespace
} // namespace velmira
