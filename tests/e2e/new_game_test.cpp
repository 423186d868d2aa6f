// velmira-tool new: the game it makes is lint-clean, plays under velmira --dev without an
// error, every route of it ends, and packed it plays the same for a player.
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>
#include <sstream>
#include <string>

#include "resource/temp_dir.h"
#include "support/run_command.h"
#include "support/velmira_run.h"

namespace velmira::test {
namespace {

CommandRun runTool(const std::string& arguments) {
    return runCommand(std::string(VELMIRA_TOOL_PATH) + " " + arguments + " 2>&1");
}

// Packs the game folder `game` as a player receives it, into the game folder `packed`:
// everything below data/ into the one archive data/system.dat, which holds the
// configuration as the engine's first reading needs.
CommandRun packGame(const std::string& game, const std::string& packed) {
    return runTool("pack --game " + game + " " + packed);
}

// The headless report's lines ("headless N ms: ..."), without the trace's.
std::string reportLines(const std::string& output) {
    std::istringstream lines(output);
    std::string report;
    for (std::string line; std::getline(lines, line);)
        if (line.starts_with("headless ")) report += line + "\n";
    return report;
}

TEST(NewGame, PlaysAtOnceAndPackedAsItPlayedUnpacked) {
    TempDir work;
    const std::string game = work.path() + "first";
    const CommandRun made = runTool("new --title 'Night Station' --vendor 'Night Owl' " + game);
    ASSERT_EQ(made.status, 0) << made.out;
    // The version page's maker as given, and today's date as a slot shows dates.
    const std::vector<uint8_t> file = work.read("first/data/config/system.txt");
    const std::string system(file.begin(), file.end());
    EXPECT_NE(system.find("\nVendor=Night　Owl\n"), std::string::npos) << system;
    EXPECT_TRUE(std::regex_search(system, std::regex("\nDate=[0-9]{4}/[0-9]{2}/[0-9]{2}\n")))
        << system;

    const CommandRun lint = runTool("lint " + game);
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out, "2 scripts, 13 messages, 2 choices: no problems\n");

    // Through both scripts: the pages, the text choice, the map choice and the end.
    work.write("timeline.txt", "1000 key Return\n2000 key Return\n3000 key Return\n"
                               "5000 key Return\n6000 key Return\n7000 key Return\n"
                               "8500 choose 1\n10000 key Return\n12000 key Return\n"
                               "13000 key Return\n14500 choose 1\n16000 key Return\n"
                               "17000 key Return\n18000 key Return\n19000 key Return\n");
    const auto play = [&](const std::string& options, const std::string& folder) {
        return runVelmira(options + " --headless --trace --max-ms 20000 --timeline " + work.path() +
                          "timeline.txt --save-dir " + work.path() + folder + " " + game);
    };
    const CommandRun dev = play("--dev", "dev-saves");
    EXPECT_EQ(dev.status, 0) << dev.out;
    for (const char* seen :
         {"title \"Night　Station\"", "(老人)", "choice shown: 1 灯台の話を聞く",
          "choice shown: 1 灯り at レンズ, 2 海 at 窓", "message \"おしまい。\""})
        EXPECT_NE(dev.out.find(seen), std::string::npos) << seen << "\n" << dev.out;
    // No failing line, no missing file, and the interface skin complete.
    for (const char* error : {"エラー", "not in any archive", "cannot", "UTF-8"})
        EXPECT_EQ(dev.out.find(error), std::string::npos) << error << "\n" << dev.out;

    const CommandRun explore = runTool("explore " + game);
    EXPECT_EQ(explore.status, 0) << explore.out;
    // Two menus of two choices, every route to the end, every line reached.
    EXPECT_NE(explore.out.find("4 routes, 3 states, 7 runs"), std::string::npos) << explore.out;
    EXPECT_NE(explore.out.find(": no failing line\n"), std::string::npos) << explore.out;
    EXPECT_EQ(explore.out.find("unreached"), std::string::npos) << explore.out;

    const std::string packed = work.path() + "packed";
    const CommandRun pack = packGame(game, packed);
    ASSERT_EQ(pack.status, 0) << pack.out;
    const CommandRun player =
        runVelmira("--headless --trace --max-ms 20000 --timeline " + work.path() +
                   "timeline.txt --save-dir " + work.path() + "player-saves " + packed);
    EXPECT_EQ(player.status, 0) << player.out;
    EXPECT_EQ(reportLines(player.out), reportLines(dev.out));
    EXPECT_EQ(player.out.find("エラー"), std::string::npos) << player.out;
}

// What new refuses: a bad option's value or a missing folder is a usage error (2); a
// folder that holds something already is a failure (1) and is left as it was.
TEST(NewGame, RefusesWhatItCannotMake) {
    TempDir work;
    work.write("taken/notes.txt", "mine");
    work.write("a-file", "mine");
    std::filesystem::create_directories(work.path() + "empty");
    const struct {
        std::string arguments;
        int status;
        const char* says;
    } cases[] = {
        {"--size 640x480 " + work.path() + "g", 2, "--size 640x480: 800x600"},
        {"--size 800 " + work.path() + "g", 2, "--size 800: 800x600"},
        {"--title café " + work.path() + "g", 2, "U+00E9 (é) has no Shift-JIS spelling"},
        {"--title '' " + work.path() + "g", 2, "--title : a title of one character"},
        {"--vendor 'a\tb\nc' " + work.path() + "g", 2, "a name on one line"},
        {"", 2, "no folder given"},
        {work.path() + "g " + work.path() + "h", 2, "one folder, not more"},
        {work.path() + "taken", 1, "taken exists and is not empty"},
        {work.path() + "a-file", 1, "a-file exists and is not a folder"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.arguments);
        const CommandRun run = runTool("new " + c.arguments);
        EXPECT_EQ(run.status, c.status) << run.out;
        EXPECT_NE(run.out.find(c.says), std::string::npos) << run.out;
    }
    // A write that fails half way (a file-size limit fails it as a full disk does).
    const CommandRun full = runCommand("ulimit -f 200; " + std::string(VELMIRA_TOOL_PATH) +
                                       " new " + work.path() + "g 2>&1");
    EXPECT_EQ(full.status, 1) << full.out;
    EXPECT_NE(full.out.find("cannot write data/"), std::string::npos) << full.out;
    EXPECT_FALSE(std::filesystem::exists(work.path() + "g"));
    EXPECT_EQ(std::string(work.read("taken/notes.txt").size(), 'x'), "xxxx");
    // Nothing is left beside the folders: no half game, no scratch folder.
    size_t entries = 0;
    for ([[maybe_unused]] const auto& entry : std::filesystem::directory_iterator(work.path()))
        ++entries;
    EXPECT_EQ(entries, 3u);
    // An empty folder is taken; what a new killed on the way left beside it (its process
    // gone) goes.
    const std::string stale = work.path() + ".empty.999999999-0123456789abcdef.tmp";
    std::filesystem::create_directories(stale + "/data/img");
    EXPECT_EQ(runTool("new " + work.path() + "empty").status, 0);
    EXPECT_TRUE(std::filesystem::exists(work.path() + "empty/data/script/start.txt"));
    EXPECT_FALSE(std::filesystem::exists(stale));
}

} // namespace
} // namespace velmira::test
