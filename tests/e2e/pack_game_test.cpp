// velmira-tool pack --game: a game folder as an author writes it becomes the folder a
// player plays, written as a whole.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <map>
#include <string>

#include "support/game_fixture.h"
#include "support/run_command.h"
#include "support/velmira_run.h"

namespace velmira::test {
namespace {

namespace fs = std::filesystem;

CommandRun runTool(const std::string& arguments) {
    return runCommand(std::string("'") + VELMIRA_TOOL_PATH + "' " + arguments + " 2>&1");
}

std::string readAll(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Every file and folder below folder (links not followed) with its bytes.
std::map<std::string, std::string> contentsOf(const fs::path& folder) {
    std::map<std::string, std::string> contents;
    for (const auto& e : fs::recursive_directory_iterator(folder)) {
        const std::string name = e.path().lexically_relative(folder).string();
        contents[name] = e.is_regular_file() && !e.is_symlink() ? readAll(e.path()) : "<folder>";
    }
    return contents;
}

// An author's game: configuration and scripts in UTF-8 with LF line ends, one archive of
// its own and a movie.
void writeAuthorsGame(const TempGame& game) {
    game.writeFile("data/config/config.txt", "system.txt\n");
    game.writeFile("data/config/system.txt",
                   "\xEF\xBB\xBF" + GameSetup().size(320, 240).systemText());
    game.writeFile("data/script/start.txt", "こんにちは。\n\n.call next.txt\n");
    game.writeFile("data/script/next.txt", "つぎの頁。\n\n");
    game.addArchive("voice.dat", 3, {{"voice\\a.ogg", bytes("not played"), 1}});
    game.writeFile("movie/op.ogv", "a movie's bytes");
}

TEST(PackGame, AnAuthorsFolderBecomesAGameThatPlaysWithoutDev) {
    TempGame game;
    writeAuthorsGame(game);
    const std::string out = game.dir() + "release";
    const CommandRun pack = runTool("pack --game " + game.dir() + " " + out);
    ASSERT_EQ(pack.status, 0) << pack.out;
    EXPECT_NE(pack.out.find("converted script/start.txt: UTF-8 -> Shift-JIS, LF -> CR LF\n"),
              std::string::npos)
        << pack.out;
    EXPECT_NE(pack.out.find("/data/system.dat: 4 members, revision 1\n"), std::string::npos)
        << pack.out;

    const std::map<std::string, std::string> packed = contentsOf(out);
    const std::vector<std::string> names = [&] {
        std::vector<std::string> v;
        for (const auto& [name, bytes] : packed)
            v.push_back(name);
        return v;
    }();
    EXPECT_EQ(names, (std::vector<std::string>{"data", "data/system.dat", "data/voice.dat", "movie",
                                               "movie/op.ogv"}));
    EXPECT_EQ(packed.at("data/voice.dat"), readAll(game.dataFolder() + "voice.dat"));
    EXPECT_EQ(packed.at("movie/op.ogv"), "a movie's bytes");

    game.writeFile("clicks.txt", "1000 click 10 10\n2000 click 10 10\n");
    const CommandRun run = runVelmira("--headless --trace --max-ms 3000 --timeline " + game.dir() +
                                      "clicks.txt --save-dir " + game.saveFolder() + " " + out);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("message \"こんにちは。\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("message \"つぎの頁。\""), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("UTF-8"), std::string::npos) << run.out;
    EXPECT_EQ(run.out.find("エラー"), std::string::npos) << run.out;
}

// Whatever stops a pack, the previous output stays byte for byte and nothing is left
// beside it; an output folder a pack did not make, or a link, is never written.
TEST(PackGame, AFailedPackLeavesThePreviousOutputAsItWas) {
    TempGame game;
    writeAuthorsGame(game);
    const std::string out = game.dir() + "release";
    ASSERT_EQ(runTool("pack --game " + game.dir() + " " + out).status, 0);
    const std::map<std::string, std::string> before = contentsOf(out);
    const auto besideOut = [&] {
        size_t n = 0;
        for (const auto& e : fs::directory_iterator(game.dir()))
            n += e.path().filename().string().starts_with(".release");
        return n;
    };

    struct Case {
        const char* what;
        std::function<void()> setUp;
        std::string command; // %s: the tool
        const char* reason;
        std::function<void()> tearDown;
    };
    const std::string tool = std::string("'") + VELMIRA_TOOL_PATH + "'";
    const std::string pack = tool + " pack --game " + game.dir() + " " + out + " 2>&1";
    fs::create_directories(game.dir() + "elsewhere");
    const Case cases[] = {
        {"a character Shift-JIS cannot hold",
         [&] { game.writeFile("data/script/next.txt", "caf\xc3\xa9\n"); }, pack,
         "script/next.txt:1:4: U+00E9", [&] { game.writeFile("data/script/next.txt", "x\n"); }},
        // The tool ignores SIGXFSZ: the write past the limit fails as on a full disk.
        {"a full disk", [&] { game.writeFile("data/se/big.ogg", std::string(64 * 1024, 'b')); },
         "bash -c \"ulimit -f 8; " + pack + "\"", "File too large",
         [&] { fs::remove(game.dir() + "data/se/big.ogg"); }},
        {"an output folder holding saves", [&] { fs::create_directories(out + "/save"); }, pack,
         "release holds save, which a pack does not write", [&] { fs::remove(out + "/save"); }},
        {"a link for the output",
         [&] {
             fs::rename(out, game.dir() + "kept");
             fs::create_directory_symlink(game.dir() + "elsewhere", out);
         },
         pack, "is a link",
         [&] {
             EXPECT_TRUE(fs::is_empty(game.dir() + "elsewhere"));
             fs::remove(out);
             fs::rename(game.dir() + "kept", out);
         }},
        {"an archive named as the one the loose files become",
         [&] {
             game.addArchive("system.dat", 1, {{"a.txt", bytes("a"), 1}});
         },
         pack, "data/system.dat is an archive already",
         [&] { fs::remove(game.dataFolder() + "system.dat"); }},
        {"an output inside the game's data", [] {},
         tool + " pack --game " + game.dir() + " " + game.dataFolder() + "out 2>&1",
         "cannot be the output folder", [] {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        c.setUp();
        const CommandRun run = runCommand(c.command);
        EXPECT_EQ(run.status, 1) << run.out;
        EXPECT_NE(run.out.find(c.reason), std::string::npos) << run.out;
        c.tearDown();
        EXPECT_EQ(contentsOf(out), before);
        EXPECT_EQ(besideOut(), 0u);
    }
    EXPECT_FALSE(fs::exists(game.dataFolder() + "out"));

    // A pack that succeeds replaces the whole folder: a file gone from the game is gone.
    // What a pack killed on the way left beside it (its process gone) goes too.
    fs::create_directories(game.dir() + ".release.999999999-0123456789abcdef.tmp/data");
    fs::remove(game.dir() + "movie/op.ogv");
    ASSERT_EQ(runTool("pack --game " + game.dir() + " " + out).status, 0);
    EXPECT_FALSE(fs::exists(out + "/movie/op.ogv"));
    EXPECT_EQ(besideOut(), 0u);
}

// The build packs the sample game with `pack OUT.dat DIR`; packing its game folder whole
// gives the same archive, byte for byte, and a folder lint finds clean.
TEST(PackGame, TheSampleGamePacksToTheArchiveTheBuildMakes) {
    TempGame scratch;
    const std::string out = scratch.dir() + "sample";
    const CommandRun pack =
        runTool("pack --game " + std::string(VELMIRA_BUILD_DIR) + "/sample_game " + out);
    ASSERT_EQ(pack.status, 0) << pack.out;
    EXPECT_TRUE(readAll(out + "/data/system.dat") ==
                readAll(std::string(VELMIRA_BUILD_DIR) + "/data/system.dat"));
    EXPECT_TRUE(readAll(out + "/movie/dawn.ogv") ==
                readAll(std::string(VELMIRA_BUILD_DIR) + "/movie/dawn.ogv"));
    const CommandRun lint = runTool("lint " + out);
    EXPECT_EQ(lint.status, 0) << lint.out;
    EXPECT_EQ(lint.out.find("error"), std::string::npos) << lint.out;
}

} // namespace
} // namespace velmira::test
