// Games built to hurt the engine, played headless by the velmira program: files far larger
// than their kind allows under a memory limit, and font sections that would have the engine
// read one large file again and again. The engine must go on, say so on the trace and
// stay small.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "support/address_space.h"
#include "support/game_fixture.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

constexpr char kSystem[] =
    "[System.Info]\nTitle=テスト\n[.Setting]\nScreenWidth=320\nScreenHeight=240\n";

// A loose file of `size` bytes under the game folder that holds nothing on disk.
void writeSparse(const TempGame& game, const std::string& relative, uint64_t size) {
    game.writeFile(relative, "");
    std::filesystem::resize_file(game.dir() + relative, size);
}

ProgramRun runHeadless(const TempGame& game, uint32_t maxMs, uint64_t addressSpace = 0) {
    return runProgram({VELMIRA_BINARY_PATH, "--headless", "--trace", "--max-ms",
                       std::to_string(maxMs), game.dir()},
                      addressSpace);
}

bool has(const std::string& text, const std::string& part) {
    return text.find(part) != std::string::npos;
}

TEST(HostileGame, FilesFarAboveTheirLimitAreMissingUnderAOneGigabyteLimit) {
    TempGame game;
    auto members = TempGame::config(kSystem);
    members.push_back({"script\\start.txt",
                       bytes(gameText(".img 0 big.png\n.CALL big.txt\nここまで。\n.wait 100\n")),
                       1});
    ASSERT_TRUE(game.addArchive("system.dat", 1, members));
    // 1.5 GB each, nothing on disk: read whole, each would take more than the limit.
    const uint64_t huge = uint64_t{1536} << 20;
    writeSparse(game, "data/img/big.png", huge);
    writeSparse(game, "data/script/big.txt", huge);

    // Sanitizer builds reserve terabytes of address space: there the run goes unlimited.
    const ProgramRun run = runHeadless(game, 2000, kAddressSpaceLimitWorks ? uint64_t{1} << 30 : 0);
    EXPECT_EQ(run.status, 0) << run.errors;
    EXPECT_TRUE(has(run.errors, "run ended: quit, shutdown ran")) << run.errors;
    // Each is refused before it is read, with the archive diagnostic; the script goes on.
    for (const char* member : {"img\\big.png", "script\\big.txt"}) {
        SCOPED_TRACE(member);
        const size_t at = run.errors.find(std::string("ファイル名:") + member);
        ASSERT_NE(at, std::string::npos) << run.errors;
        const size_t report = run.errors.rfind("ファイル:", at);
        EXPECT_TRUE(has(run.errors.substr(report, at - report), "サイズが上限を超える"))
            << run.errors;
    }
    EXPECT_TRUE(has(run.errors, "message \"ここまで。\"")) << run.errors;
}

TEST(HostileGame, FontKeysNamingOneLargeFileReadItOnceAtMost) {
    // Twenty keys of the font section, the three faces among them, name one file: above
    // the font limit it is never read; below, it is read once and the faces share it.
    for (const uint64_t size : {uint64_t{50} << 20, uint64_t{30} << 20}) {
        SCOPED_TRACE(size);
        TempGame game;
        std::string fonts = "[Define.Font]\nＭＳ ゴシック=big.ttf\nＭＳ Ｐゴシック=big.ttf\n"
                            "ＭＳ Ｐ明朝=big.ttf\n";
        for (int i = 0; i < 17; ++i)
            fonts += "Face" + std::to_string(i) + "=big.ttf\n";
        auto members = TempGame::config(std::string(kSystem) + fonts);
        members.push_back({"script\\start.txt", bytes(gameText("あいうえお。\n.wait 100\n")), 1});
        ASSERT_TRUE(game.addArchive("system.dat", 1, members));
        writeSparse(game, "data/font/big.ttf", size);

        const ProgramRun run = runHeadless(game, 500);
        EXPECT_EQ(run.status, 0) << run.errors;
        EXPECT_TRUE(has(run.errors, "message \"あいうえお。\"")) << run.errors;
        EXPECT_LT(run.peakRssKiB, 100 * 1024);
        EXPECT_EQ(has(run.errors, "サイズが上限を超える"), size > (uint64_t{32} << 20))
            << run.errors;
    }
}

} // namespace
} // namespace velmira::test
