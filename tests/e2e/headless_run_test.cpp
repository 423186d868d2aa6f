// The velmira program run headless, as a player's automation or CI would run it. With
// --trace the headless backend reports what it did ("headless <ms> ms: ..."), which is
// what these tests look at.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>

#include <unistd.h>

#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "graphics/surface.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/game_fixture.h"
#include "support/run_command.h"
#include "support/velmira_run.h"

namespace velmira::test {
namespace {

// Decodes the PNG file at path; false when it is missing or not a picture.
bool readPng(const std::string& path, OwnedSurface& out) {
    std::ifstream in(path, std::ios::binary);
    const std::vector<uint8_t> png{std::istreambuf_iterator<char>(in), {}};
    return decodePng(png.data(), png.size(), out);
}

constexpr char kSystem[] =
    "[System.Info]\nTitle=テスト\n[.Setting]\nScreenWidth=320\nScreenHeight=240\n";

void addSmallGame(const TempGame& game, std::string_view startUtf8) {
    test::addGame(game, startUtf8, GameSetup().size(320, 240));
}

TEST(HeadlessRun, TimelineClosesTheWindowAndTheProcessEndsWithZero) {
    TempGame game;
    addSmallGame(game, "こんにちは。\n");
    game.writeFile("timeline.txt",
                   "# close after the first second\n100 shot first.png\n1000 close\n");
    const CommandRun run =
        runVelmira("--headless --trace --timeline " + game.dir() + "timeline.txt " + game.dir());
    EXPECT_EQ(run.status, 0) << run.out;
    // The close at 1000 ms asked the question, was answered, and the engine shut down then,
    // long before --max-ms would have closed it.
    const auto asked = reportedAt(run.out, "question \"終了しますか？\" (テスト) answered yes");
    const auto ended = reportedAt(run.out, "run ended: quit, shutdown ran");
    ASSERT_TRUE(asked && ended) << run.out;
    EXPECT_GE(*asked, 1000u);
    EXPECT_LT(*asked, 1020u);
    EXPECT_EQ(*ended, *asked);
    EXPECT_FALSE(reportedAt(run.out, "--max-ms")) << run.out;

    OwnedSurface shot;
    ASSERT_TRUE(readPng(game.dir() + "first.png", shot)) << "the shot was not written";
    EXPECT_EQ(shot.width(), 320);
}

TEST(HeadlessRun, NoStartScriptEndsAtOnceWithZero) {
    TempGame game;
    ASSERT_TRUE(game.addArchive("system.dat", 1, TempGame::config(kSystem)));
    const CommandRun run = runVelmira("--headless --trace " + game.dir());
    EXPECT_EQ(run.status, 0) << run.out;
    const auto ended = reportedAt(run.out, "run ended: no start script, shutdown ran");
    ASSERT_TRUE(ended) << run.out;
    EXPECT_LT(*ended, 100u);
    EXPECT_FALSE(reportedAt(run.out, "question")) << run.out;
}

TEST(HeadlessRun, MaxMsClosesTheRunAndZeroNeverDoes) {
    TempGame game;
    addSmallGame(game, "; a script that starts again at once\n");
    CommandRun run = runVelmira("--headless --trace --max-ms 3000 " + game.dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_EQ(reportedAt(run.out, "--max-ms reached"), 3000u) << run.out;
    EXPECT_EQ(reportedAt(run.out, "run ended: quit"), 3000u) << run.out;

    // With 0 only the timeline ends it, here well after the default of 600000 ms.
    game.writeFile("late.txt", "700000 close\n");
    run = runVelmira("--headless --trace --max-ms 0 --timeline " + game.dir() + "late.txt " +
                     game.dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_FALSE(reportedAt(run.out, "--max-ms")) << run.out;
    const auto ended = reportedAt(run.out, "run ended: quit");
    ASSERT_TRUE(ended) << run.out;
    EXPECT_GE(*ended, 700000u);
    EXPECT_LT(*ended, 700020u);
}

TEST(HeadlessRun, BadCommandLinesAndTimelinesExitWithTwo) {
    TempGame game;
    game.writeFile("bad.txt", "0 close\n10 click 5\n");
    CommandRun run = runVelmira("--headless --timeline " + game.dir() + "bad.txt " + game.dir());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("timeline:2:"), std::string::npos) << run.out;

    run = runVelmira("--headless --timeline " + game.dir() + " " + game.dir());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("is a folder"), std::string::npos) << run.out;

    run = runVelmira("--headless --route-state " + game.dir() + "no-state " + game.dir());
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("cannot read the route state"), std::string::npos) << run.out;

    run = runVelmira("--no-such-option");
    EXPECT_EQ(run.status, 2);
    EXPECT_NE(run.out.find("usage: velmira"), std::string::npos) << run.out;
}

TEST(HeadlessRun, AFolderThatHoldsNoGameExitsWithTwoAndOneLine) {
    TempGame empty;
    std::filesystem::remove(empty.dataFolder());
    TempGame noArchive;
    noArchive.writeFile("data/readme.txt", "x");
    struct Case {
        std::string folder;
        std::string reason;
    };
    const std::vector<Case> cases = {
        {"/nonexistent/velmira-game", "there is no such folder"},
        {empty.dir() + "nothing", "there is no such folder"},
        {empty.dir(), "it has no data/ folder"},
        {noArchive.dir(), "holds no archive (*.dat) and no script/start.txt"},
    };
    for (const Case& c : cases) {
        // The window backend is never started for it: no display is needed either.
        for (const char* mode : {"--headless ", ""}) {
            const CommandRun run = runCommand("DISPLAY= " + std::string(VELMIRA_BINARY_PATH) + " " +
                                              mode + c.folder + " 2>&1");
            EXPECT_EQ(run.status, 2) << mode << c.folder << ": " << run.out;
            EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
            EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
            EXPECT_NE(run.out.find("holds no game"), std::string::npos) << run.out;
        }
    }
}

TEST(HeadlessRun, WhatCannotBeReadIsNamedBeforeAnyWindowOpens) {
    // Root reads whatever a mode forbids: the player is then nobody, who may enter the
    // folders the test opens to everyone.
    const bool root = geteuid() == 0;
    const std::string asPlayer = root ? "setpriv --reuid=65534 --regid=65534 --clear-groups " : "";
    namespace fs = std::filesystem;
    const auto openToAll = [](const TempGame& game) {
        fs::permissions(game.dir(), fs::perms::all, fs::perm_options::replace);
        fs::permissions(game.dataFolder(), fs::perms::all, fs::perm_options::replace);
    };
    const std::string archiveLocked = "data/system.dat cannot be read (Permission denied)";
    const std::string notAnArchive = "data/system.dat is not a game archive";
    const std::string noneUsable = "holds no game: none of its archives can be used and its "
                                   "data/ folder holds no script/start.txt";

    TempGame locked;
    addSmallGame(locked, "?a=1\n");
    fs::permissions(locked.dir(), fs::perms::none, fs::perm_options::replace);
    TempGame lockedArchive;
    addSmallGame(lockedArchive, "?a=1\n");
    openToAll(lockedArchive);
    fs::permissions(lockedArchive.dataFolder() + "system.dat", fs::perms::none,
                    fs::perm_options::replace);
    TempGame garbage;
    openToAll(garbage);
    garbage.writeFile("data/system.dat", "not an archive");
    struct Case {
        const TempGame& game;
        std::vector<std::string> lines; // in order
    };
    const std::vector<Case> cases = {
        {locked, {locked.dir() + " cannot be read (Permission denied)"}},
        {lockedArchive,
         {lockedArchive.dir() + archiveLocked, lockedArchive.dir() + " " + noneUsable}},
        {garbage, {garbage.dir() + notAnArchive, garbage.dir() + " " + noneUsable}},
    };
    for (const Case& c : cases) {
        for (const char* mode : {"--headless ", ""}) {
            const CommandRun run = runCommand("DISPLAY= " + asPlayer + VELMIRA_BINARY_PATH + " " +
                                              mode + c.game.dir() + " 2>&1");
            EXPECT_EQ(run.status, 2) << mode << c.game.dir() << ": " << run.out;
            std::string expected;
            for (const std::string& line : c.lines)
                expected += "velmira: " + line + "\n";
            EXPECT_EQ(run.out, expected);
        }
    }
    fs::permissions(locked.dir(), fs::perms::owner_all, fs::perm_options::replace);

    // A broken system.dat beside an archive that holds the game: named, and the game plays.
    TempGame settingsLost;
    addSmallGame(settingsLost, "?a=1\n");
    fs::rename(settingsLost.dataFolder() + "system.dat", settingsLost.dataFolder() + "game.dat");
    settingsLost.writeFile("data/system.dat", "not an archive");
    const CommandRun run = runVelmira("--headless --trace --max-ms 500 " + settingsLost.dir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_TRUE(run.out.starts_with("velmira: " + settingsLost.dir() + notAnArchive +
                                    "; the game goes on without it\n"))
        << run.out;
    EXPECT_TRUE(reportedAt(run.out, "run ended: quit, shutdown ran")) << run.out;
}

TEST(HeadlessRun, WithoutADisplayTheGameSaysSoAndExitsWithTwo) {
    // Without --headless a game no display can show must not run unseen (SDL would take
    // its off-screen driver). `timeout` ends a program that plays on anyway.
    TempGame game;
    addGame(game, "待つ\n");
    // In the sanitizer build: libdbus keeps a buffer of the D-Bus connection SDL's video
    // opens (any video, with a display or without) until dbus_shutdown, which SDL never
    // calls; the library alone is excused.
    game.writeFile("lsan.supp", "leak:libdbus\n");
    const std::string sanitizer =
        " LSAN_OPTIONS=print_suppressions=0:suppressions=" + game.dir() + "lsan.supp";
    struct Case {
        std::string environment;
        bool oneLine; // else libraries SDL tries may add lines of their own before it
    };
    const Case cases[] = {
        {"-u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER", true},
        // An X server that does not answer, and no Wayland one.
        {"-u WAYLAND_DISPLAY -u SDL_VIDEODRIVER DISPLAY=:4097 XDG_RUNTIME_DIR=" + game.dir(),
         false},
        {"-u WAYLAND_DISPLAY SDL_VIDEODRIVER=offscreen", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.environment);
        const CommandRun run =
            runCommand("env " + c.environment + sanitizer + " timeout 20 " + VELMIRA_BINARY_PATH +
                       " --save-dir " + game.dir() + "save " + game.dir() + " 2>&1");
        EXPECT_EQ(run.status, 2) << run.out;
        if (c.oneLine) EXPECT_EQ(std::count(run.out.begin(), run.out.end(), '\n'), 1) << run.out;
        const size_t last = run.out.find("velmira: no display");
        ASSERT_NE(last, std::string::npos) << run.out;
        const std::string line = run.out.substr(last);
        EXPECT_EQ(std::count(line.begin(), line.end(), '\n'), 1) << "the last line: " << run.out;
        EXPECT_NE(line.find("--headless"), std::string::npos) << run.out;
    }
}

TEST(HeadlessRun, HelpAndVersionPrintAndExitWithZero) {
    CommandRun run = runCommand(std::string(VELMIRA_BINARY_PATH) + " --help 2>&1");
    EXPECT_EQ(run.status, 0);
    for (const char* option : {"--help", "--version", "--scale", "--filter", "--save-dir",
                               "--trace", "--headless", "--timeline", "--max-ms", "--audio-out"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
    EXPECT_NE(run.out.find("README"), std::string::npos) << run.out;
    run = runCommand(std::string(VELMIRA_BINARY_PATH) + " --version 2>&1");
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(run.out.starts_with("velmira 1.")) << run.out;
}

TEST(HeadlessRun, AShotThatCannotBeWrittenFailsTheRun) {
    TempGame game;
    addSmallGame(game, "?a=1\n");
    game.writeFile("timeline.txt", "10 shot no-such-folder/a.png\n20 shot ok.png\n30 close\n");
    const CommandRun run =
        runVelmira("--headless --timeline " + game.dir() + "timeline.txt " + game.dir());
    EXPECT_EQ(run.status, 3);
    EXPECT_NE(
        run.out.find("timeline:1: cannot write the shot " + game.dir() + "no-such-folder/a.png"),
        std::string::npos)
        << run.out;
    EXPECT_EQ(run.out.find("ok.png"), std::string::npos) << run.out;
}

// The virtual time of the first trace line ("trace <ms> ms: ...") that contains text.
std::optional<uint32_t> tracedAt(const std::string& output, std::string_view text) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("trace ") || line.find(text) == std::string::npos) continue;
        return static_cast<uint32_t>(std::stoul(line.substr(6)));
    }
    return std::nullopt;
}

TEST(HeadlessRun, BrokenGamesSayWhereAndWhy) {
    // Small broken games and the line that tells their author what is wrong. What keeps a
    // game from running as meant is on standard error without --trace; a script's errors
    // are trace lines that name the line and the reason.
    const std::vector<uint8_t> deepPng = makePng({4, 4, 16, 6}, zlibCompress({0}));
    struct Case {
        const char* what;
        std::function<void(const TempGame&)> make;
        bool trace;
        std::string expected;
        std::string after = {}; // what is reported after the expected line
    };
    const Case cases[] = {
        {"no start script",
         [](const TempGame& game) { game.addArchive("system.dat", 1, TempGame::config(kSystem)); },
         false,
         "cannot start: no archive holds script\\start.txt (searched data/system.dat, and the "
         "folder data/script/)"},
        {"configuration in game.dat",
         [](const TempGame& game) {
             game.addArchive("system.dat", 1,
                             {{"script\\start.txt", bytes(gameText("はい。\n")), 1}});
             game.addArchive("game.dat", 1, TempGame::config(kSystem));
         },
         false,
         "has its configuration (config\\config.txt) in data/game.dat, which is mounted only "
         "after the window is made from data/system.dat"},
        {"no configuration",
         [](const TempGame& game) {
             game.addArchive("system.dat", 1,
                             {{"script\\start.txt", bytes(gameText("はい。\n")), 1}});
         },
         false, "has no configuration: no archive holds config\\config.txt"},
        {"a 16-bit picture",
         [&](const TempGame& game) {
             addGame(game, ".img 0 deep.png\n",
                     GameSetup().size(320, 240).member("img\\deep.png", deepPng));
         },
         true,
         "エラー（start.txt:1）: picture \"img\\deep.png\" cannot be decoded: 16 bits per "
         "sample"},
        {"an undefined variable",
         [](const TempGame& game) { addSmallGame(game, "?寄道 = 寄道 + 1\n"); }, true,
         "start.txt:1: 変数『寄道』は定義されていません（計算式『寄道 + 1』）"},
        {"a choice menu without its button picture",
         [](const TempGame& game) {
             addSmallGame(game, "はい。\n.SELECT\n右\n左\n.CASE 1\n.ENDSEL\n");
         },
         true,
         "start.txt:2: choice menu cannot be clicked: picture \"img\\sys_select_item.png\" "
         "not in any archive (choices 1 右, 2 左)",
         "choice shown"},
        {"a choice's condition reading an undefined variable",
         [](const TempGame& game) {
             addSmallGame(game, "はい。\n.SELECT\n右 寄道\n左\n.CASE 1\n.ENDSEL\n");
         },
         true, "start.txt:2: 変数『寄道』は定義されていません", "choice shown"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempGame game;
        c.make(game);
        game.writeFile("timeline.txt", "100 click 100 100\n");
        const CommandRun run = runVelmira(std::string(c.trace ? "--trace " : "") +
                                          "--headless --max-ms 2000 --timeline " + game.dir() +
                                          "timeline.txt " + game.dir());
        const size_t found = run.out.find(c.expected);
        EXPECT_NE(found, std::string::npos) << run.out;
        if (!c.after.empty()) EXPECT_LT(found, run.out.find(c.after)) << run.out;
    }
}

TEST(HeadlessRun, TraceLinesSayWhyInUtf8AtTheirVirtualTime) {
    TempGame game;
    ASSERT_TRUE(game.addArchive("system.dat", 1, TempGame::config(kSystem)));
    CommandRun run = runVelmira("--headless --trace " + game.dir());
    EXPECT_EQ(run.status, 0);
    EXPECT_TRUE(tracedAt(run.out, "script \"script\\start.txt\" not in any archive")) << run.out;

    // A failing line keeps its own text first and adds the reason.
    TempGame failing;
    addSmallGame(failing, "こんにちは。\n.wait 500\n.bgmm 1\n.img 0 bg_tpo.png\n");
    failing.writeFile("timeline.txt", "100 click 100 100\n300 click 100 100\n");
    run = runVelmira("--headless --trace --max-ms 3000 --timeline " + failing.dir() +
                     "timeline.txt " + failing.dir());
    const auto unknown = tracedAt(run.out, "エラー（start.txt:3）: unknown command \"bgmm\"");
    const auto missing =
        tracedAt(run.out, "エラー（start.txt:4）: picture \"img\\bg_tpo.png\" not in any archive");
    ASSERT_TRUE(unknown && missing) << run.out;
    EXPECT_GE(*unknown, 800u); // after the clicks and the wait
    EXPECT_EQ(run.out.find("アーカイブを開けない"), std::string::npos) << run.out;
}

TEST(HeadlessRun, SampleGameShowsItsSplashAndPlaysUntilMaxMs) {
    TempGame scratch;
    scratch.writeFile("timeline.txt", "0 shot splash.png\n");
    const CommandRun run =
        runVelmira("--headless --trace --max-ms 300 --timeline " + scratch.dir() +
                   "timeline.txt --save-dir " + scratch.dir() + "save " + VELMIRA_BUILD_DIR);
    EXPECT_EQ(run.status, 0) << run.out;
    // The close comes at 300 ms, or at the end of the frame being shown then.
    const auto ended = reportedAt(run.out, "run ended: quit, shutdown ran");
    ASSERT_TRUE(ended) << run.out;
    EXPECT_GE(*ended, 300u);
    EXPECT_LE(*ended, 300u + 16u);

    // The first frame is the splash picture: the tower's light at the top of the lighthouse.
    OwnedSurface frame;
    ASSERT_TRUE(readPng(scratch.dir() + "splash.png", frame));
    ASSERT_EQ(frame.width(), 800);
    ASSERT_EQ(frame.height(), 600);
    const uint8_t* light = frame.row(240) + 560 * 3;
    EXPECT_EQ((std::vector<uint8_t>{light[0], light[1], light[2]}),
              (std::vector<uint8_t>{150, 230, 255}));
}

TEST(HeadlessRun, SampleGamePlaysEveryLineAndShowsItsFirstBackground) {
    TempGame scratch;
    // Skipping passes unread pages too (the player unticked "既読のみ").
    UserPreferences preferences;
    preferences.skipAll = true;
    ASSERT_TRUE(preferences.save(SaveFolder(scratch.dir() + "save/")));
    // Ctrl held from 2 s on skips every page, wait and effect; a click every half second
    // where the first text choice and the lamp's icon lie takes them, so both visits pass.
    std::string timeline = "1500 shot slope.png\n2000 keydown Control_L\n";
    for (int ms = 2000; ms < 40000; ms += 500)
        timeline += std::to_string(ms) + " click 400 192\n";
    scratch.writeFile("timeline.txt", timeline);
    const CommandRun run =
        runVelmira("--headless --trace --max-ms 40000 --timeline " + scratch.dir() +
                   "timeline.txt --save-dir " + scratch.dir() + "save " + VELMIRA_BUILD_DIR);
    EXPECT_EQ(run.status, 0) << run.out;
    // Both visits of the story ran (it restarts after its last line) without a failing line.
    EXPECT_EQ(run.out.find("エラー"), std::string::npos) << run.out;
    // The report names every menu and what was taken: the hidden third line shows on the
    // second visit; the logbook is greyed out unless the keeper told his story.
    const std::string first = "choice shown: 1 手伝いを申し出る, 2 老人の話を聞く\n";
    const size_t visit1 = run.out.find(first);
    ASSERT_NE(visit1, std::string::npos) << run.out;
    const size_t visit2 =
        run.out.find("choice shown: 1 手伝いを申し出る, 2 老人の話を聞く, 3 前にも来たと話す\n");
    EXPECT_NE(visit2, std::string::npos) << run.out;
    EXPECT_GT(visit2, visit1);
    EXPECT_NE(run.out.find("choice shown: 1 灯り at レンズ, 2 海 at 窓, 3 日誌 at 棚 (disabled)\n"),
              std::string::npos)
        << run.out;
    EXPECT_NE(run.out.find("choice 1 chosen"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("choice 2 chosen"), std::string::npos) << run.out;

    // After the first cross-fade the slope fills the screen from its top-left corner (above
    // the message box).
    OwnedSurface shot, slope;
    ASSERT_TRUE(readPng(scratch.dir() + "slope.png", shot));
    ASSERT_TRUE(
        readPng(std::string(VELMIRA_BUILD_DIR) + "/sample_game/data/img/bg_slope.png", slope));
    for (const auto& [x, y] : {std::pair{600, 100}, std::pair{20, 20}, std::pair{700, 380}}) {
        const uint8_t* a = shot.row(y) + x * 3;
        const uint8_t* b = slope.row(y) + x * 3;
        EXPECT_TRUE(std::equal(a, a + 3, b)) << "pixel " << x << ", " << y;
    }
}

} // namespace
} // namespace velmira::test
