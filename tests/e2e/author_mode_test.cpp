// An author's run, velmira --dev: loose files read as the packing tool would store them,
// the error band over the frame, and the start at a label of any script.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstring>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "graphics/png_test_util.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/velmira_run.h"

namespace velmira::test {
namespace {

// A game whose configuration is in system.dat and whose scripts and pictures are loose
// files, written as given. It has one variable, 勇気.
void addLooseGame(const TempGame& game) {
    game.addArchive(
        "system.dat", 1,
        TempGame::config(
            GameSetup().size(320, 240).config("[Define.Flag]\nL000=勇気\n").systemText()));
}

// Runs the game headless with options; the pages are clicked on every second.
CommandRun play(const TempGame& game, const std::string& options, uint32_t maxMs = 3000) {
    game.writeFile("clicks.txt", "1000 click 10 10\n2000 click 10 10\n");
    const bool timed = options.find("--timeline") != std::string::npos;
    return runVelmira((timed ? "" : "--timeline " + game.dir() + "clicks.txt ") +
                      "--headless --trace --max-ms " + std::to_string(maxMs) + " --save-dir " +
                      game.saveFolder() + " " + options + " " + game.dir());
}

TEST(AuthorMode, LooseFilesAreReadAsPackWouldStoreThem) {
    TempGame game;
    addLooseGame(game);
    // UTF-8 with LF line ends, as an editor saves it; a 16-bit picture, as an art tool does.
    std::vector<uint8_t> rows(4 * (1 + 4 * 8), 0xFF);
    for (size_t row = 0; row < 4; ++row)
        rows[row * 33] = 0; // no filter
    const std::vector<uint8_t> deep = makePng({4, 4, 16, 6}, zlibCompress(rows));
    game.writeFile("data/img/deep.png", {reinterpret_cast<const char*>(deep.data()), deep.size()});
    game.writeFile("data/script/start.txt", ".img 0 deep.png\nこんにちは。\n\nさようなら。\n\n");

    const CommandRun dev = play(game, "--dev");
    EXPECT_EQ(dev.status, 0) << dev.out;
    EXPECT_NE(dev.out.find("message \"こんにちは。\""), std::string::npos) << dev.out;
    EXPECT_EQ(dev.out.find("エラー"), std::string::npos) << dev.out;
    EXPECT_EQ(dev.out.find("UTF-8"), std::string::npos) << dev.out;

    // A player's game reads the same files as they stand: the script's UTF-8 (one line to
    // the engine, without a carriage return) is told once, with what to do.
    const CommandRun player = play(game, "");
    EXPECT_EQ(occurrences(player.out,
                          "script\\start.txt is written in UTF-8, which the engine reads "
                          "as Shift-JIS: pack the game with velmira-tool pack, or play it "
                          "with velmira --dev"),
              1u)
        << player.out;
    EXPECT_EQ(player.out.find("message \"こんにちは。\""), std::string::npos) << player.out;
}

TEST(AuthorMode, ATextShiftJisCannotHoldIsAnErrorWithItsPlace) {
    TempGame game;
    addLooseGame(game);
    game.writeFile("data/script/start.txt", "はじめ。\n\n.call next.txt\nおわり。\n\n");
    game.writeFile("data/script/next.txt", "一行目。\nカフェ café\n");
    const CommandRun run = play(game, "--dev");
    EXPECT_NE(run.out.find("message \"おわり。\""), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("script\\next.txt:2: column 8: U+00E9 has no Shift-JIS spelling"),
              std::string::npos)
        << run.out;
}

TEST(AuthorMode, TheLastErrorLinesShowInABandOnlyInAnAuthorsRun) {
    TempGame game;
    addLooseGame(game);
    game.writeFile("data/script/start.txt", gameText(".bogus 1\n.bogus 2\nこんにちは。\n\n"));
    game.writeFile("timeline.txt", "1500 shot shot.png\n2000 close\n");
    const std::string timeline = "--timeline " + game.dir() + "timeline.txt";
    const CommandRun player = play(game, timeline);
    EXPECT_EQ(player.status, 0) << player.out;
    const OwnedSurface plain = timelineShot(game, "shot.png");
    const CommandRun dev = play(game, "--dev " + timeline);
    EXPECT_EQ(dev.status, 0) << dev.out;
    const OwnedSurface band = timelineShot(game, "shot.png");
    ASSERT_FALSE(plain.empty() || band.empty());
    ASSERT_EQ(plain.height(), 240);
    // Two lines and the plate's edges: the bottom 50 rows; the page above is the same.
    const auto sameRows = [&](int32_t top, int32_t bottom) {
        for (int32_t y = top; y < bottom; ++y)
            if (std::memcmp(plain.row(y), band.row(y), size_t(plain.width()) * 3) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(sameRows(0, 190));
    EXPECT_FALSE(sameRows(190, 240)) << "no error band";
}

TEST(AuthorMode, WarpStartsAtALabelOfAnyScriptWithVariablesSet) {
    TempGame game;
    addLooseGame(game);
    game.writeFile("data/script/start.txt", "最初の頁。\n\n");
    game.writeFile("data/script/ch2.txt",
                   "二章の頁。\n\n#港\n.IF 勇気\n{\n勇気の頁。\n\n}\n港の頁。\n\n");
    const CommandRun run = play(game, "--dev --warp ch2.txt:港");
    EXPECT_EQ(run.status, 0) << run.out;
    // The first page is the label's; the script's end goes back to the start as ever.
    EXPECT_EQ(run.out.find("message \""), run.out.find("message \"港の頁。\"")) << run.out;
    EXPECT_EQ(run.out.find("二章の頁"), std::string::npos) << run.out;

    const CommandRun brave = play(game, "--dev --set 勇気=1 --warp ch2.txt:港");
    EXPECT_EQ(brave.out.find("message \""), brave.out.find("message \"勇気の頁。\"")) << brave.out;
    const CommandRun unknown = play(game, "--dev --set 臆病=1");
    EXPECT_NE(unknown.out.find("--set 臆病: no such variable"), std::string::npos) << unknown.out;

    const CommandRun missing = play(game, "--dev --warp ch2.txt:灯台");
    EXPECT_NE(missing.out.find("--warp: ch2.txt has no label 灯台; the game starts at start.txt"),
              std::string::npos)
        << missing.out;
    EXPECT_NE(missing.out.find("message \"最初の頁。\""), std::string::npos) << missing.out;
}

// R in an author's run reads the edited files and shows the page the player was on:
// the run stands still (waitfor) on the second page while the test edits the script.
TEST(AuthorMode, TheReloadKeyResumesAtTheSamePageAfterAnEdit) {
    const std::string firstPage = "最初の頁。\n一行目。\n二行目。\n\n";
    struct Case {
        const char* what;
        std::string options;
        std::string edited;   // the script after the edit
        std::string expected; // in the trace after the reload (none: no reload)
        std::string resumed;  // the page shown next
    };
    const Case cases[] = {
        {"a line rewritten", "--dev", firstPage + "書き直した頁。\n\n三番目の頁。\n\n",
         "reload: script\\start.txt changed\n", "書き直した頁。"},
        // The second page resumes from the blank line that ended the first, line 4.
        {"the line gone", "--dev", "短い頁。\n\n",
         "reload: script\\start.txt has no line 4 now (it has 2); it resumes at its first "
         "line\n",
         "短い頁。"},
        // A player's game: R is no key; the next click turns the page as ever.
        {"without --dev", "", firstPage + "書き直した頁。\n\n", "", "三番目の頁。"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TempGame game;
        addLooseGame(game);
        // Shift-JIS with CR LF: the player's game reads it as the author's does.
        game.writeFile("data/script/start.txt",
                       gameText(firstPage + "二番目の頁。\n\n三番目の頁。\n\n"));
        game.writeFile("timeline.txt", "1000 click 10 10\n1500 shot page.png\n1600 waitfor go\n"
                                       "1700 key r\n2500 click 10 10\n3000 close\n");
        std::atomic<bool> done = false;
        CommandRun run;
        std::thread player([&] {
            run = play(game, c.options + " --timeline " + game.dir() + "timeline.txt");
            done = true;
        });
        // The second page is on the screen once its shot is written.
        while (!done && !std::filesystem::exists(game.dir() + "page.png"))
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        game.writeFile("data/script/start.txt", gameText(c.edited));
        game.writeFile("go", "");
        player.join();

        EXPECT_EQ(run.status, 0) << run.out;
        const size_t second = run.out.find("message \"二番目の頁。\"");
        ASSERT_NE(second, std::string::npos) << run.out;
        const size_t reloaded = c.expected.empty() ? second : run.out.find(c.expected, second);
        ASSERT_NE(reloaded, std::string::npos) << run.out;
        if (c.expected.empty()) EXPECT_EQ(run.out.find("reload"), std::string::npos) << run.out;
        const size_t next = run.out.find("message \"", reloaded + 1);
        EXPECT_NE(next, std::string::npos) << run.out;
        EXPECT_EQ(next, run.out.find("message \"" + c.resumed + "\"", reloaded + 1)) << run.out;
    }
}

// R pressed during a wait, which drops what is pending, is served at the next page.
TEST(AuthorMode, TheReloadKeyDuringAWaitIsServedAtTheNextPage) {
    TempGame game;
    addLooseGame(game);
    game.writeFile("data/script/start.txt", "最初の頁。\n\n.wait 1000\n二番目の頁。\n\n");
    game.writeFile("timeline.txt", "500 click 10 10\n800 key r\n2900 close\n");
    const CommandRun run = play(game, "--dev --timeline " + game.dir() + "timeline.txt");
    EXPECT_EQ(run.status, 0) << run.out;
    const size_t second = run.out.find("message \"二番目の頁。\"");
    const size_t reloaded = run.out.find("reload: the game's files were read again");
    ASSERT_NE(second, std::string::npos) << run.out;
    EXPECT_GT(reloaded, second) << run.out;
    EXPECT_NE(reloaded, std::string::npos) << run.out;
    EXPECT_EQ(occurrences(run.out, "message \"二番目の頁。\""), 2u) << run.out;
}

} // namespace
} // namespace velmira::test
