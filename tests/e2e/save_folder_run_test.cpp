// The velmira program against hostile save folders: one the game shipped as a link, and
// a file-size limit that makes every save file too large (and how often it is asked).
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <sstream>

#include <unistd.h>

#include "support/game_fixture.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

namespace fs = std::filesystem;

// A game whose global flag 0 is "count".
void addCounter(const TempGame& game, std::string_view startUtf8) {
    addGame(game, startUtf8,
            GameSetup().title("t").size(320, 240).config("[Define.Flag]\nG000=count\n"));
}

// The names in a folder (none when it is missing).
std::vector<std::string> namesIn(const std::string& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (const auto& entry : fs::directory_iterator(folder, ec))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

TEST(SaveFolderRun, ASaveFolderShippedAsALinkIsNotUsed) {
    TempGame game;
    TempGame outside; // a folder of the player's that the game points at
    addCounter(game, "?count=7\n.wait 100\n");
    fs::create_directory_symlink(outside.dir(), game.dir() + "save");
    const CommandRun run = runCommand(std::string(VELMIRA_BINARY_PATH) +
                                      " --headless --trace --max-ms 1000 " + game.dir() + " 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(namesIn(outside.dir()), std::vector<std::string>{"data"})
        << "written through the link";
    EXPECT_NE(run.out.find("the game runs without saving"), std::string::npos) << run.out;

    // Named by the player, the same folder is used.
    const CommandRun named =
        runCommand(std::string(VELMIRA_BINARY_PATH) + " --headless --max-ms 1000 --save-dir " +
                   game.dir() + "save " + game.dir() + " 2>&1");
    EXPECT_EQ(named.status, 0) << named.out;
    EXPECT_EQ(namesIn(outside.dir()), (std::vector<std::string>{"data", "flagdata.000"}));
}

TEST(SaveFolderRun, AFileSizeLimitFailsTheWritesAsAFullDiskDoes) {
    TempGame game;
    addCounter(game, "?count=7\n.wait 100\n");
    // 2 KiB: less than a flag file.
    const CommandRun run =
        runCommand("bash -c \"ulimit -f 2; exec '" + std::string(VELMIRA_BINARY_PATH) +
                   "' --headless --trace --max-ms 1000 '" + game.dir() + "'\" 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("cannot write flagdata.000"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("run ended: quit, shutdown ran"), std::string::npos) << run.out;
    EXPECT_EQ(namesIn(game.dir() + "save"), std::vector<std::string>{}) << "a file was left";
}

TEST(SaveFolderRun, AFolderThatRefusesWritesIsAskedAtMostFourTimesASecond) {
    if (runCommand("strace -qq -e trace=none true 2>&1").status != 0)
        GTEST_SKIP() << "strace cannot trace here (scripts/setup.sh installs it; a container "
                        "may forbid ptrace)";
    TempGame game;
    // A changed global, then a page that waits while the mouse moves over it for ten
    // seconds: every move ends a blocking turn of the pump.
    addCounter(game, "?count=7\nあ\n\n.wait 100000\n");
    std::string timeline;
    for (uint32_t ms = 1000; ms <= 11000; ms += 20)
        timeline += std::to_string(ms) + " move " + std::to_string(ms % 300) + " 100\n";
    game.writeFile("timeline.txt", timeline);
    // No byte may be written (a full disk); strace reports on the pipe, which has no limit.
    // The sanitizers' leak check cannot run under a tracer, and is left out.
    const CommandRun run =
        runCommand("bash -c \"ulimit -f 0; export ASAN_OPTIONS=detect_leaks=0; exec strace -f -qq "
                   "-e trace=openat '" +
                   std::string(VELMIRA_BINARY_PATH) + "' --headless --max-ms 12000 --timeline '" +
                   game.dir() + "timeline.txt' '" + game.dir() + "'\" 2>&1");
    EXPECT_EQ(run.status, 0) << run.out;
    // Each attempt creates the flag file's temporary file beside it.
    size_t attempts = 0;
    std::istringstream lines(run.out);
    for (std::string line; std::getline(lines, line);)
        attempts += line.find(".flagdata.000.") != std::string::npos &&
                    line.find("O_CREAT") != std::string::npos;
    // Twelve seconds of play: at most four a second, and the values are still tried.
    EXPECT_GE(attempts, 12u) << run.out;
    EXPECT_LE(attempts, 4u * 12 + 1) << run.out;
    EXPECT_EQ(namesIn(game.dir() + "save"), std::vector<std::string>{}) << "a file was left";
}

TEST(SaveFolderRun, AReadOnlyGameSavesInThePlayersDataFolder) {
    TempGame game;
    TempGame home; // the player's data folder
    addGame(game, "?count=7\n.wait 100\n",
            GameSetup()
                .productId("velmira.test.ro")
                .size(320, 240)
                .config("[Define.Flag]\nG000=count\n"));
    const std::string xdg = home.dir() + "xdg";
    fs::create_directory(xdg);
    // Read-only to whoever plays: as root, which writes anywhere, the game runs as nobody.
    std::string as;
    if (::geteuid() == 0) {
        as = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        fs::permissions(xdg, fs::perms::all);
        fs::permissions(game.dir(), fs::perms::owner_all | fs::perms::group_read |
                                        fs::perms::group_exec | fs::perms::others_read |
                                        fs::perms::others_exec);
        fs::permissions(home.dir(), fs::perms::all);
    } else {
        fs::permissions(game.dir(), fs::perms::owner_write, fs::perm_options::remove);
    }
    const CommandRun run = runCommand("XDG_DATA_HOME=" + xdg + " " + as + VELMIRA_BINARY_PATH +
                                      " --headless --trace --max-ms 1000 " + game.dir() + " 2>&1");
    fs::permissions(game.dir(), fs::perms::owner_write, fs::perm_options::add);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("save folder: " + xdg +
                           "/velmira/velmira.test.ro/ (the game's "
                           "folder cannot be written)"),
              std::string::npos)
        << run.out;
    EXPECT_EQ(namesIn(xdg + "/velmira/velmira.test.ro"), std::vector<std::string>{"flagdata.000"});
    EXPECT_EQ(namesIn(game.dir()), std::vector<std::string>{"data"}) << "written into the game";
}

} // namespace
} // namespace velmira::test
