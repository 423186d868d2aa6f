// The headless player taking choices: --choose plays one route and reports how it ended
// and the lines that failed on it; a timeline's "choose N" takes a choice of the menu open
// then. Both click the choice as a player would.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include <sys/wait.h>
#include <unistd.h>

#include "graphics/png_test_util.h"
#include "support/game_fixture.h"
#include "support/run_command.h"
#include "support/velmira_run.h"

namespace velmira::test {
namespace {

// Two nested choices; the branch 1-1 has a failing line, 2 ends in QUIT, and the block
// of lines 22-25 is dead.
constexpr char kStory[] = "はじめ\n"
                          ".SELECT\n"
                          "右\n"
                          "左\n"
                          ".CASE 1\n"
                          "{\n"
                          ".SELECT\n"
                          "上\n"
                          "下\n"
                          ".CASE 1\n"
                          ".bgmm\n"
                          ".CASE 2\n"
                          ".wait 10\n"
                          ".ENDSEL\n"
                          "}\n"
                          ".CASE 2\n"
                          ".QUIT\n"
                          ".ENDSEL\n"
                          "おわり\n"
                          ".wait 0\n"
                          ".IF 0\n"
                          "{\n"
                          "届かない\n"
                          ".wait 0\n"
                          "}\n"
                          "; the end\n";

void addStory(const TempGame& game, std::string_view story = kStory, std::string_view config = "") {
    addGame(game, story,
            GameSetup().size(640, 480).config(config).member("img\\sys_select_item.png",
                                                             rgbaPng(600, 192, [](int, int) {
                                                                 return Rgba{90, 90, 200, 255};
                                                             })));
}

// The explorer's report, each line up to its " at " (the virtual times left out).
std::vector<std::string> reportLines(const std::string& out) {
    std::vector<std::string> lines;
    std::istringstream in(out);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line.substr(0, line.find(" at ")));
    return lines;
}

TEST(ChooseRun, EachRouteReportsItsChoicesItsEndingAndItsFailedLines) {
    TempGame game;
    addStory(game);
    struct Route {
        const char* choose;
        std::string report;
    } routes[] = {
        {"1,1", "route [1,1]: the root script ended at "},
        {"1,2", "route [1,2]: the root script ended at "},
        {"2", "route [2]: quit at "},
        {"", "route []: choices used up at choice shown: 1 右, 2 左 at "},
        {"1,3", "route [1]: choice 3 not offered at choice shown: 1 上, 2 下 at "},
    };
    for (const Route& r : routes) {
        SCOPED_TRACE(r.choose);
        const CommandRun run =
            runVelmiraForOutput("--headless --choose '" + std::string(r.choose) + "' --save-dir " +
                                game.dir() + "save " + game.dir() + " 2>/dev/null");
        EXPECT_EQ(run.status, 0);
        EXPECT_EQ(run.out.rfind(r.report, 0), 0u) << run.out;
        const bool failed = std::string(r.choose) == "1,1";
        EXPECT_EQ(run.out.find("  failed エラー（start.txt:11）: unknown command \"bgmm\"\n") !=
                      std::string::npos,
                  failed)
            << run.out;
    }
}

TEST(ChooseRun, ARouteHoldsCtrlSoThatEveryPageAndWaitPassesUnreadOrNot) {
    // Ctrl, the forced skip, is down from the start: a title waiting for a click, the
    // pages of a first reading (skipped, none turned) and a long wait all pass, and the
    // route ends where the story does, long before --max-ms.
    TempGame game;
    addStory(game, ".wait 0\n"
                   "はじめ\n"
                   ".SELECT\n"
                   "右\n"
                   "左\n"
                   ".CASE 1\n"
                   ".wait 100000\n"
                   ".ENDSEL\n"
                   "おわり\n"
                   ".wait 0\n");
    const CommandRun run =
        runVelmiraForOutput("--headless --trace --max-ms 60000 --choose 1 --save-dir " +
                            game.dir() + "save " + game.dir() + " 2>&1");
    EXPECT_NE(run.out.find("route [1]: the root script ended"), std::string::npos) << run.out;
    size_t shown = 0, skipped = 0;
    std::istringstream in(run.out);
    for (std::string line; std::getline(in, line);) {
        if (line.find("ms: message \"") != std::string::npos) ++shown;
        if (line.ends_with("ms: message skipped")) ++skipped;
        EXPECT_EQ(line.find("message advanced"), std::string::npos) << line;
    }
    EXPECT_EQ(shown, 2u) << run.out; // はじめ, おわり
    EXPECT_EQ(skipped, shown) << run.out;
}

TEST(ChooseRun, TimelineChoosesFromTheMenuOpenThen) {
    TempGame game;
    addStory(game);
    game.writeFile("timeline.txt", "100 click 5 5\n300 click 5 5\n2000 choose 2\n");
    const CommandRun run = runVelmiraForOutput(
        "--headless --trace --max-ms 5000 --timeline " + game.dir() + "timeline.txt " +
        "--save-dir " + game.dir() + "save " + game.dir() + " 2>&1 >/dev/null");
    EXPECT_NE(run.out.find("choice shown: 1 右, 2 左"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("headless 2000 ms: choice 2 chosen"), std::string::npos) << run.out;
}

TEST(ChooseRun, AMenuStaysOpenForTheTimelineUntilItCloses) {
    // The quick save's key comes in the same turn as the click of "choose 2" and takes the
    // pending action in its place: the game is saved, the menu stays up, and a later
    // "choose 2" still finds it.
    TempGame game;
    addStory(game);
    game.writeFile("timeline.txt", "100 click 5 5\n300 click 5 5\n2000 choose 2\n"
                                   "2000 key Insert\n3000 choose 2\n");
    const CommandRun run = runVelmiraForOutput(
        "--headless --trace --max-ms 5000 --timeline " + game.dir() + "timeline.txt " +
        "--save-dir " + game.dir() + "save " + game.dir() + " 2>&1 >/dev/null");
    EXPECT_NE(run.out.find("headless 2000 ms: saved slot 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("headless 3000 ms: choice 2 chosen"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("no choice menu is open"), std::string::npos) << run.out;
}

TEST(ChooseRun, TheSampleGameEndsTheNightOnlyWhenTheLampWasLitThatVisit) {
    // A first visit lights the lamp and sees the night through; the second watches the sea
    // and goes home at dusk: no night ending on the black the sea's fade left.
    TempGame saves; // its folder keeps the save folder the two visits share
    const std::string sample = std::string(VELMIRA_BUILD_DIR) + "/sample_game";
    const std::string night = "message \"灯台の光が、夜の海をゆっくりと撫でていく。\"";
    const auto route = [&](const char* choices) {
        return runVelmiraForOutput("--headless --trace --choose " + std::string(choices) +
                                   " --save-dir " + saves.dir() + "save " + sample + " 2>&1");
    };
    const CommandRun lit = route("1,1,1");
    EXPECT_NE(lit.out.find(night), std::string::npos) << lit.out;
    const CommandRun sea = route("1,2");
    EXPECT_NE(sea.out.find("route [1,2]: the root script ended"), std::string::npos) << sea.out;
    EXPECT_NE(sea.out.find("見とれているうちに、老人が私の肩をたたいた。"), std::string::npos)
        << sea.out;
    EXPECT_EQ(sea.out.find(night), std::string::npos) << sea.out;
}

TEST(Explore, PlaysEveryRouteAndReportsTheFailingLineWhereItIs) {
    TempGame game;
    addStory(game);
    const std::string command = std::string(VELMIRA_TOOL_PATH) +
                                " explore --max-minutes 1 --graph " + game.dir() + "routes.dot " +
                                game.dir();
    const CommandRun run = runCommand(command);
    EXPECT_EQ(run.status, 1) << run.out; // a route hit a failing line
    // Three routes, depth first; the failing line counted on the route that runs it. A run
    // per menu and one per choice: the first menu, its two choices, the second's two.
    EXPECT_EQ(
        reportLines(run.out),
        (std::vector<std::string>{
            "route 1,1: the root script ended", "route 1,2: the root script ended", "route 2: quit",
            "failing line on 1 route, first route 1,1: エラー（start.txt:11）: unknown "
            "command \"bgmm\"",
            "unreached start.txt: 22-25",
            "3 routes, 2 states, 5 runs in 0.0 virtual minutes: 1 failing line"}))
        << run.out;
    // Each route starts from a fresh player, so a second exploration tells the same.
    EXPECT_EQ(runCommand(command).out, run.out);
    // The game's own save folder was never written.
    EXPECT_FALSE(std::filesystem::exists(game.dir() + "save"));

    // The route tree: the choices as edges labelled with their texts.
    std::ifstream file(game.dir() + "routes.dot");
    const std::string dot{std::istreambuf_iterator<char>(file), {}};
    EXPECT_TRUE(dot.starts_with("digraph routes {")) << dot;
    EXPECT_NE(dot.find("\"r\" -> \"r1\" [label=\"1 右\"];"), std::string::npos) << dot;
    EXPECT_NE(dot.find("\"r1\" -> \"r1_2\" [label=\"2 下\"];"), std::string::npos) << dot;
    EXPECT_NE(
        dot.find("\"r1_1\" [label=\"after 1,1\\nthe root script ended\\n1 failing line(s)\"];"),
        std::string::npos)
        << dot;
    // Drawn when Graphviz is installed: dot parsed it.
    if (std::filesystem::exists("/usr/bin/dot"))
        EXPECT_TRUE(std::filesystem::exists(game.dir() + "routes.svg"));
}

TEST(Explore, ASecondVisitPlaysEachRouteAgainOverTheGlobalFlagsItLeft) {
    // The second choice shows from the second visit on, and fails there.
    TempGame game;
    addStory(game,
             "?訪問 = 訪問 + 1\n"
             ".SELECT\n"
             "一\n"
             "二 訪問>1\n"
             ".CASE 1\n"
             ".wait 10\n"
             ".CASE 2\n"
             "二度目\n"
             ".bgmm\n"
             ".ENDSEL\n",
             "[Define.Flag]\nG000=訪問\n");
    const struct {
        const char* options;
        int status;
        std::vector<std::string> report;
    } cases[] = {
        {"",
         0,
         {"route 1: the root script ended", "unreached start.txt: 8-9",
          "1 route, 1 state, 2 runs in 0.0 virtual minutes: no failing line"}},
        {"--second-visit",
         1,
         {"route 1: the root script ended", "route 1, second visit 1: the root script ended",
          "route 1, second visit 2: the root script ended",
          "failing line on 1 route, first route 1, second visit 2: エラー（start.txt:9）: unknown "
          "command \"bgmm\"",
          "3 routes (2 second visits), 2 states, 5 runs in 0.0 virtual minutes: 1 failing line"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.options);
        const CommandRun run = runCommand(std::string(VELMIRA_TOOL_PATH) + " explore " + c.options +
                                          " --graph " + game.dir() + "routes.dot " + game.dir());
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_EQ(reportLines(run.out), c.report) << run.out;
    }
    // The second visits hang from the end of the route they follow.
    std::ifstream file(game.dir() + "routes.dot");
    const std::string dot{std::istreambuf_iterator<char>(file), {}};
    EXPECT_NE(dot.find("\"r1\" -> \"r1_v\" [label=\"second visit\"];"), std::string::npos) << dot;
    EXPECT_NE(dot.find("\"r1_v\" -> \"r1_v2\" [label=\"2 二\"];"), std::string::npos) << dot;
}

TEST(Explore, TakesAClickChallengeAsAChoiceWonOrLeftToRunOut) {
    // Both branches of a challenge are routes, so neither is reported unreached; a
    // timeline's "choose 1" wins it as a click on the clock would. The game lacks the
    // challenge's pictures and sounds: each is a failing line, counted on the routes that
    // met it (the sound of a click only where the clock was clicked).
    TempGame game;
    addStory(game,
             ".custom 勝った 1\n"
             ".IF 勝った\n"
             ".wait 10\n"
             ".ELSE\n"
             ".wait 20\n",
             "[Define.Flag]\nL000=勝った\n");
    const CommandRun explored =
        runCommand(std::string(VELMIRA_TOOL_PATH) + " explore " + game.dir());
    EXPECT_EQ(explored.status, 1) << explored.out;
    const std::string missing = "failing line on 2 routes, first route 1: start.txt:1: ";
    EXPECT_EQ(reportLines(explored.out),
              (std::vector<std::string>{
                  "route 1: the root script ended", "route 2: the root script ended",
                  missing + "picture \"img\\sys_box_clock_c.png\" not in any archive",
                  missing + "click challenge: picture \"sys_box_clock_c.png\" not shown; the "
                            "challenge runs without it",
                  missing + "picture \"img\\sys_box_flash.png\" not in any archive",
                  missing + "click challenge: picture \"sys_box_flash.png\" not shown; the "
                            "challenge runs without it",
                  missing + "sound \"se\\se_020.ogg\" not in any archive",
                  missing + "click challenge: sound \"se_020.ogg\" not played; the challenge "
                            "runs silent",
                  "failing line on 1 route, first route 1: start.txt:1: sound "
                  "\"se\\se_017.ogg\" not in any archive",
                  "failing line on 1 route, first route 1: start.txt:1: click challenge: sound "
                  "\"se_017.ogg\" not played",
                  "2 routes, 1 state, 3 runs in 0.1 virtual minutes: 8 failing lines"}))
        << explored.out;

    for (const char* choice : {"1", "2"}) {
        SCOPED_TRACE(choice);
        game.writeFile("timeline.txt", std::string("1000 choose ") + choice + "\n");
        const CommandRun run = runVelmiraForOutput(
            "--headless --trace --max-ms 6000 --timeline " + game.dir() +
            "timeline.txt --save-dir " + game.dir() + "save " + game.dir() + " 2>&1 >/dev/null");
        EXPECT_NE(run.out.find(std::string("challenge ") +
                               (choice[0] == '1' ? "succeeded" : "timed out")),
                  std::string::npos)
            << run.out;
    }
}

// A game of `menus` menus in a row, two choices each, whose branches rejoin, each with a
// page of its own (so the history differs, which does not split states). Each menu
// follows a page and a counter's step, and the story ends by checking the counter: a run
// resumed from a menu's state that took the step again fails the check. marked: choice 2
// also sets a flag, which splits the states after it.
void addRejoiningMenus(const TempGame& game, int menus, bool marked, std::string_view end = "") {
    std::string story;
    for (int i = 0; i < menus; ++i) {
        story +=
            "ページ\n?回数 = 回数 + 1\n.SELECT\n右\n左\n.CASE 1\n右へ\n.wait 10\n.CASE 2\n左へ\n";
        story += marked ? "?印 = 1\n" : ".wait 20\n";
        story += ".ENDSEL\n";
    }
    story += ".IF 回数 - " + std::to_string(menus) + "\n.bgmm\n";
    story += end;
    story += "おわり\n.wait 0\n";
    addStory(game, story, "[Define.Flag]\nL000=回数\nL001=印\n");
}

std::string exploreReport(const std::string& arguments, int* status = nullptr) {
    const CommandRun run = runCommand(std::string(VELMIRA_TOOL_PATH) + " explore " + arguments);
    if (status) *status = run.status;
    return run.out;
}

TEST(Explore, AStateReachedAgainIsNotExploredAgain) {
    // Twelve menus that rejoin: a run to the first menu and one per choice of each menu,
    // not one per route; every route but the last menu's two joins the one that got to
    // its menu first. A flag that a choice sets splits the states: two per menu.
    const struct {
        int menus;
        bool marked;
        const char* summary;
        const char* join;
    } cases[] = {
        {12, false, "13 routes (11 joining), 12 states, 25 runs",
         "route 2: joins route 1 at start.txt:15"},
        {3, true, "6 routes (2 joining), 5 states, 11 runs",
         "route 2,1: joins route 1,2 at start.txt:27"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.menus);
        TempGame game;
        addRejoiningMenus(game, c.menus, c.marked);
        int status = -1;
        const std::string out = exploreReport(game.dir(), &status);
        EXPECT_EQ(status, 0) << out; // the counter stepped once per menu on every route
        EXPECT_NE(out.find(std::string("\n") + c.summary + " in "), std::string::npos) << out;
        EXPECT_NE(out.find(std::string(c.join) + "\n"), std::string::npos) << out;
    }
}

TEST(Explore, AnExpressionFailingOnOneBranchFailsTheExplorationAndNamesItsLine) {
    // The undefined variable does not stop its line; it is a failing line all the same.
    TempGame game;
    addStory(game, ".SELECT\n右\n左\n.CASE 1\n?歩数 = 寄道 + 1\n.CASE 2\n.wait 10\n.ENDSEL\n",
             "[Define.Flag]\nL000=歩数\n");
    int status = -1;
    const std::string out = exploreReport(game.dir(), &status);
    EXPECT_EQ(status, 1) << out;
    EXPECT_NE(
        out.find("failing line on 1 route, first route 1: start.txt:5: 変数『寄道』は定義されて"
                 "いません（計算式『寄道 + 1』）\n"),
        std::string::npos)
        << out;
    EXPECT_NE(out.find(": 1 failing line\n"), std::string::npos) << out;
}

TEST(Explore, ShardsMergeIntoTheWholeReportAndEveryRunReportsAlike) {
    // Three menus whose branches partly rejoin, and a line that fails on three routes. The
    // shards split the tree where a level holds four routes; the third shard explores
    // below a state the second reaches first, which the merge leaves out.
    TempGame game;
    addRejoiningMenus(game, 3, true, ".IF 印\n.bgmm\n");
    int status = -1;
    const std::string whole = exploreReport("--jobs 1 " + game.dir(), &status);
    EXPECT_EQ(status, 1) << whole;
    EXPECT_NE(whole.find("failing line on 3 routes, first route 1,1,2: エラー（start.txt:40）"),
              std::string::npos)
        << whole;
    EXPECT_EQ(exploreReport("--jobs 3 " + game.dir()), whole);

    const std::string json = exploreReport("--format json " + game.dir());
    std::string shards;
    for (int k = 1; k <= 3; ++k) {
        const std::string file = game.dir() + "shard" + std::to_string(k) + ".json";
        game.writeFile(
            "shard" + std::to_string(k) + ".json",
            exploreReport("--format json --shard " + std::to_string(k) + "/3 " + game.dir()));
        shards += " " + file;
    }
    EXPECT_EQ(exploreReport("--merge" + shards, &status), whole);
    EXPECT_EQ(status, 1);
    EXPECT_EQ(exploreReport("--format json --merge" + shards), json);
    // A shard alone is not the whole.
    EXPECT_NE(exploreReport("--shard 2/3 " + game.dir()), whole);
    EXPECT_EQ(
        runCommand(std::string(VELMIRA_TOOL_PATH) + " explore --shard 4/3 " + game.dir()).status,
        2);
}

TEST(Explore, ScratchFoldersOfExploresThatEndedAreSweptAtTheNextRun) {
    namespace fs = std::filesystem;
    TempGame game;
    addStory(game, "おわり\n.wait 0\n");
    TempGame temporary; // the runs' temporary folder
    // The id of a process that has ended, as a killed explore's has.
    const pid_t ended = ::fork();
    if (ended == 0) ::_exit(0);
    ASSERT_GT(ended, 0);
    ::waitpid(ended, nullptr, 0);
    const std::string prefix = temporary.dir() + "velmira-explore-";
    const std::string left = prefix + std::to_string(ended) + "-aB3dE9";
    temporary.writeFile(fs::path(left).filename().string() + "/save0/flagdata.000", "x");
    // Kept: a folder whose process runs (this test's), a link of an ended one's name, what
    // it names, and a file of the name.
    const std::string running = prefix + std::to_string(::getpid()) + "-aB3dE9";
    fs::create_directories(running);
    TempGame named;
    named.writeFile("keep/flagdata.000", "x");
    fs::create_directory_symlink(named.dir() + "keep", prefix + std::to_string(ended) + "-link");
    temporary.writeFile("velmira-explore-" + std::to_string(ended) + "-file", "x");

    const CommandRun run = runCommand("TMPDIR=" + temporary.dir() + " " +
                                      std::string(VELMIRA_TOOL_PATH) + " explore " + game.dir());
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_FALSE(fs::exists(left));
    EXPECT_TRUE(fs::is_directory(running));
    EXPECT_TRUE(fs::is_symlink(prefix + std::to_string(ended) + "-link"));
    EXPECT_TRUE(fs::exists(named.dir() + "keep/flagdata.000"));
    EXPECT_TRUE(fs::exists(prefix + std::to_string(ended) + "-file"));
    // The run's own folder went with it.
    size_t scratch = 0;
    for (const auto& entry : fs::directory_iterator(temporary.dir()))
        scratch += entry.path().filename().string().starts_with("velmira-explore-");
    EXPECT_EQ(scratch, 3u);
}

} // namespace
} // namespace velmira::test
