// Start-up, main loop and shutdown of the whole engine on the headless backend.
#include <gtest/gtest.h>

#include "app/engine.h"
#include "platform/headless/headless_platform.h"
#include "platform/headless/png_writer.h"
#include "resource/byte_order.h"
#include "script/command_table.h"
#include "script/flag_store.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using test::bytes;
using test::gameText;
using test::TempGame;

using test::timeline;

// The whole run happens during construction, because `ending` is initialised from `engine.run()`
// after the `HeadlessEngine` base is built; the tests only inspect the finished state afterwards.
struct EngineRun : test::HeadlessEngine {
    Engine::Ending ending;

    // `maxMs` is passed on to `HeadlessEngine` and caps the virtual run time, so a scripted close
    // or a script `.QUIT` is expected to end a run well before the default 60000 ms.
    EngineRun(const TempGame& game, platform::Timeline t, uint32_t maxMs = 60000)
        : HeadlessEngine(game, std::move(t), maxMs), ending(engine.run()) {}

    // Reads the virtual clock after `run()` has returned, so the value is the time at which the
    // run ended.
    uint32_t endedAt() { return platform.clock().now(); }
    const std::vector<platform::ScriptedDialogs::Question>& questions() {
        return platform.dialogs().questions();
    }
};

// Matches the title, size and product id that `addStart` sets, for tests that build system.dat by
// hand without a start script.
constexpr char kSystem[] = "[System.Info]\nTitle=灯台\n[System.Setting]\nScreenWidth=320\n"
                           "ScreenHeight=200\nProductID=velmira.test\n";

// Builds a 320x200 game with the given start script; `moreConfig` adds extra config sections, such
// as flag definitions.
void addStart(const TempGame& game, std::string_view startUtf8, std::string_view moreConfig = {}) {
    test::addGame(game, startUtf8,
                  test::GameSetup()
                      .title("灯台")
                      .size(320, 200)
                      .productId("velmira.test")
                      .config(moreConfig));
}

TEST(Engine, CloseButtonAsksTheQuitQuestionAndShutsDown) {
    TempGame game;
    addStart(game, "?a=1\n");
    // The close at 500 ms gets the default answer, yes, so a single question ends the run,
    // destroys the window and leaves the product id as the claimed instance lock.
    EngineRun run(game, timeline("500 close\n"));
    EXPECT_EQ(run.ending, Engine::Ending::Quit);
    EXPECT_TRUE(run.engine.shutdownRan());
    EXPECT_TRUE(run.engine.pump().quitSeen());
    ASSERT_EQ(run.questions().size(), 1u);
    EXPECT_EQ(run.questions()[0].caption, "灯台");
    EXPECT_EQ(run.questions()[0].text, "終了しますか？");
    EXPECT_FALSE(run.platform.window().exists());
    EXPECT_EQ(run.platform.instanceLock().claimed(), "velmira.test");
    // The close at 500 ms ended the run, not --max-ms.
    EXPECT_GE(run.endedAt(), 500u);
    EXPECT_LT(run.endedAt(), 510u);
}

TEST(Engine, AnsweringNoKeepsThePlayGoing) {
    TempGame game;
    addStart(game, "?a=1\n");
    // "answer no" scripts the reply to the next question: the 500 ms close is refused, and the 900
    // ms close gets the default yes, giving two recorded questions.
    EngineRun run(game, timeline("500 answer no\n500 close\n900 close\n"));
    EXPECT_EQ(run.ending, Engine::Ending::Quit);
    ASSERT_EQ(run.questions().size(), 2u);
    EXPECT_FALSE(run.questions()[0].answeredYes);
    EXPECT_TRUE(run.questions()[1].answeredYes);
    EXPECT_GE(run.endedAt(), 900u);
    EXPECT_LT(run.endedAt(), 910u);
}

TEST(Engine, TheScreenSaverIsHeldOffOnlyWhileAutoModeTurnsThePages) {
    TempGame game;
    // The final long wait keeps the script busy until the timeline's events have all arrived.
    addStart(game, "一頁目。\n\n二頁目。\n\n三頁目。\n\n四頁目。\n.wait 100000\n");
    // Auto mode from the first second; the click at the eighth only ends it.
    EngineRun run(game, timeline("1000 key shift+Down\n8000 click 10 10\n9000 close\n"));
    // Exactly two report lines are expected: one hold when auto mode starts at 1000 ms and one
    // release when the click at 8000 ms ends it.
    const std::vector<std::string> holds = run.report.linesWith("screen saver");
    ASSERT_EQ(holds.size(), 2u) << run.report.last();
    // `stoul` stops at the first non-digit, so this parses the leading millisecond stamp of a
    // report line.
    const auto at = [](const std::string& line) { return std::stoul(line); };
    EXPECT_TRUE(holds[0].ends_with(" ms: screen saver held: Reading in auto mode")) << holds[0];
    EXPECT_GE(at(holds[0]), 1000u);
    EXPECT_LT(at(holds[0]), 1100u);
    EXPECT_TRUE(holds[1].ends_with(" ms: screen saver free")) << holds[1];
    EXPECT_GE(at(holds[1]), 8000u);
    EXPECT_LT(at(holds[1]), 8100u);
    // Pages turned by themselves meanwhile.
    const auto automatic = std::count_if(
        run.events.pages.begin(), run.events.pages.end(),
        [](const test::RecordedPage& p) { return p.kind == PageEvent::Kind::AutoAdvanced; });
    EXPECT_GT(automatic, 0);
}

TEST(Engine, WithoutStartScriptTheLoopEndsAtItsFirstTurn) {
    TempGame game;
    ASSERT_TRUE(game.addArchive("system.dat", 1, TempGame::config(kSystem)));
    EngineRun run(game, {});
    EXPECT_EQ(run.ending, Engine::Ending::StartScriptMissing);
    EXPECT_TRUE(run.engine.shutdownRan());
    EXPECT_TRUE(run.questions().empty());
    // Shutdown asked the window to close, but that request is only carried out when a pump turn
    // processes it.
    EXPECT_TRUE(run.platform.window().exists()); // asked to close, but no pump runs any more
    EXPECT_LT(run.endedAt(), 100u);
}

TEST(Engine, ARootScriptThatNeverWaitsStillLetsTimePass) {
    // It ends at once and starts again every turn; each restart idles like a pump turn,
    // so the close at 2000 ms comes, and after as many restarts as milliseconds passed.
    TempGame game;
    // Each restart idles one virtual millisecond, so about 2000 restarts pass before the close
    // event arrives.
    addStart(game, "?a=a+1\n");
    EngineRun run(game, timeline("2000 close\n"));
    EXPECT_EQ(run.ending, Engine::Ending::Quit);
    EXPECT_GE(run.endedAt(), 2000u);
    EXPECT_LT(run.endedAt(), 2010u);
}

TEST(Engine, EveryCommandOfTheTableIsBoundOnceTheGameRuns) {
    // A command no subsystem binds fails every line that uses it, silently but for the
    // trace: looked at on the first page, when the script is running.
    TempGame game;
    addStart(game, "あ。\n\n");
    // `HeadlessEngine` is used directly rather than `EngineRun`, because the page handler must be
    // installed before `run()`, and `EngineRun` already runs in its constructor.
    test::HeadlessEngine run(game, timeline("500 close\n"), 60000);
    std::vector<std::string_view> unbound;
    bool looked = false;
    run.events.onPage = [&](const PageEvent&) {
        // The `looked` guard makes the binding check run on the first page only, while the script
        // runner exists and is running.
        if (looked) return;
        looked = true;
        for (const CommandSpec& command : kCommands)
            if (!run.engine.scriptRunner()->commands().isBound(command.name))
                unbound.push_back(command.name);
    };
    run.engine.run();
    ASSERT_TRUE(looked);
    EXPECT_TRUE(unbound.empty()) << ::testing::PrintToString(unbound);
}

TEST(Engine, GlobalValuesReachTheFileWhenThePumpTurnsAndAtShutdown) {
    TempGame game;
    // Ten thousand assignments, one restart; then the close question.
    addStart(game, "#top\n?count=count+1\n.IF count<10000\n.GOTO top\n.QUIT\n",
             "[Define.Flag]\nG000=count\n");
    EngineRun run(game, {});
    EXPECT_EQ(run.ending, Engine::Ending::Quit);
    std::vector<uint8_t> file;
    ASSERT_TRUE(SaveFolder(game.saveFolder()).read(kGlobalFlagFile, file));
    ASSERT_EQ(file.size(), kFlagFileSize);
    // The file's first four bytes, read little-endian, hold `G000`, which the loop left at 10000.
    EXPECT_EQ(readLe32(file.data()), 10000u);
}

TEST(Engine, WindowKeepsTheFirstReadingWhileLaterArchivesOverrideSettings) {
    TempGame game;
    ASSERT_TRUE(game.addArchive("system.dat", 1, TempGame::config(kSystem)));
    // Priority 2 lets update.dat override the title and the width, yet the window was already
    // sized from the first reading.
    ASSERT_TRUE(game.addArchive(
        "update.dat", 2,
        {{"config\\system.txt",
          bytes(gameText("[System.Info]\nTitle=新しい題\n[.Setting]\nScreenWidth=640\n")), 1}}));
    EngineRun run(game, {});
    EXPECT_EQ(run.platform.window().width(), 320);
    EXPECT_EQ(run.platform.window().height(), 200);
    EXPECT_EQ(run.engine.settings().screenWidth, 640);
    EXPECT_EQ(run.platform.window().title(), "新しい題");
}

TEST(Engine, NoWindowWithoutAUsableScreenSize) {
    TempGame game;
    ASSERT_TRUE(game.addArchive(
        "system.dat", 1, TempGame::config("[System.Setting]\nScreenWidth=0\nScreenHeight=480\n")));
    EngineRun run(game, {});
    EXPECT_EQ(run.ending, Engine::Ending::NoWindow);
    EXPECT_FALSE(run.engine.shutdownRan());
    EXPECT_EQ(run.platform.window().framesPresented(), 0u);
}

TEST(Engine, MissingArchivesStillStartWithDefaults) {
    TempGame game;
    EngineRun run(game, {});
    EXPECT_EQ(run.ending, Engine::Ending::StartScriptMissing);
    EXPECT_EQ(run.platform.window().width(), 640);
    EXPECT_EQ(run.platform.window().height(), 480);
    EXPECT_EQ(run.platform.window().title(), "???");
}

// A 2 x 1 picture of one colour, as PNG bytes.
std::vector<uint8_t> pngOf(uint8_t b, uint8_t g, uint8_t r) {
    // Two pixels in B, G, R byte order; the frame checks below show that the window keeps the same
    // byte order.
    const uint8_t pixels[] = {b, g, r, b, g, r};
    return platform::encodeBgr24Png(2, 1, pixels, 6);
}

TEST(Engine, SplashComesOnlyFromTheFirstMountedArchive) {
    const char* system = "[System.Info]\nTitle=t\n[.Setting]\nScreenWidth=4\nScreenHeight=2\n"
                         "[.Option]\nSplashImage=splash.png\n";
    for (bool inSystemDat : {true, false}) {
        TempGame game;
        auto members = TempGame::config(system);
        std::vector<ArchiveMember> other;
        (inSystemDat ? members : other).push_back({"img\\splash.png", pngOf(10, 20, 30), 3});
        ASSERT_TRUE(game.addArchive("system.dat", 1, members));
        ASSERT_TRUE(game.addArchive("pictures.dat", 1, other));
        EngineRun run(game, {});
        const std::vector<uint8_t>& frame = run.platform.window().lastFrame();
        // A 4x2 window at 3 bytes per pixel gives 24 bytes.
        ASSERT_EQ(frame.size(), 4u * 2 * 3);
        const std::vector<uint8_t> expected =
            inSystemDat ? std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 0, 0, 0}
                        : std::vector<uint8_t>(9, 0);
        EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 9), expected);
    }
}

TEST(Engine, PicturesOfTheNextImgLinesAreDecodedWhileAPageWaits) {
    // A picture named on the line, and one a definition file names as its base.
    for (const char* second : {".img 0 b.png", ".img 1 keeper.img"}) {
        SCOPED_TRACE(second);
        TempGame game;
        test::addGame(game, std::string(".img 0 a.png\n灯台。\n") + second + "\n海。\n.wait 5000\n",
                      test::GameSetup()
                          .title("灯台")
                          .size(320, 200)
                          .productId("velmira.test")
                          .member("img\\a.png", pngOf(1, 2, 3))
                          .member("img\\b.png", pngOf(40, 50, 60))
                          .member("anime\\keeper.img", bytes("Type=actor\r\nBase=b.png\r\n")));
        // The click at 1000 ms turns the first page, and the 3000 ms cap ends the run during the
        // final wait.
        EngineRun run(game, timeline("1000 click 10 10\n"), 3000);
        // b.png was read and decoded while the first page waited, and its line took it.
        EXPECT_GE(run.engine.pictureCache().served(), 1u);
        // At least one picture was served from the cache, and a byte count of zero shows the cache
        // held nothing more once its line had taken the picture.
        EXPECT_EQ(run.engine.pictureCache().bytes(), 0u);
        if (std::string_view(second).ends_with("b.png")) {
            const std::vector<uint8_t>& frame = run.platform.window().lastFrame();
            ASSERT_GE(frame.size(), 6u);
            // The top-left two pixels match b.png's colour, not a.png's.
            EXPECT_EQ(std::vector<uint8_t>(frame.begin(), frame.begin() + 6),
                      (std::vector<uint8_t>{40, 50, 60, 40, 50, 60}));
        }
    }
}

} // namespace
} // namespace velmira
