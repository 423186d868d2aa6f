// A killed run keeps the read marks the pump's turns and its saves wrote: nothing of the
// shutdown runs, yet the next run skips what was read up to the last write.
#include <gtest/gtest.h>

#include <string>

#include "support/game_fixture.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

CommandRun runGame(const TempGame& game, const std::string& timelineText, uint32_t maxMs) {
    game.writeFile("timeline.txt", timelineText);
    return runCommand(std::string(VELMIRA_BINARY_PATH) + " --headless --trace --max-ms " +
                      std::to_string(maxMs) + " --timeline " + game.dir() + "timeline.txt " +
                      game.dir() + " 2>&1 >/dev/null");
}

TEST(ReadMarksKill, AKilledRunKeepsTheMarksOfItsLastTimedWrite) {
    TempGame game;
    addGame(game, "一\n\n二\n\n三\n.wait 1000000\n");
    // 一 is read at 1 s and 二 shown; the turns write the marks within a few minutes, and
    // the process is killed before any shutdown.
    const CommandRun killed = runGame(game, "1000 click 10 10\n200000 kill\n", 300000);
    EXPECT_NE(killed.out.find("killed"), std::string::npos) << killed.out;
    EXPECT_EQ(killed.out.find("shutdown ran"), std::string::npos) << killed.out;

    const CommandRun next = runGame(game, "500 key KP_Divide\n", 3000);
    EXPECT_EQ(next.status, 0) << next.out;
    // Skip mode passes both pages read in the killed run and stops at the third.
    const size_t two = next.out.find("message \"二\"");
    ASSERT_NE(two, std::string::npos) << next.out;
    const size_t three = next.out.find("message \"三\"");
    ASSERT_NE(three, std::string::npos) << next.out;
    EXPECT_NE(next.out.substr(0, two).find("message skipped"), std::string::npos) << next.out;
    EXPECT_NE(next.out.substr(two, three - two).find("message skipped"), std::string::npos)
        << next.out;
    EXPECT_EQ(next.out.substr(three).find("message skipped"), std::string::npos) << next.out;
}

TEST(ReadMarksKill, AKilledRunKeepsTheMarksOfItsLastSave) {
    TempGame game;
    addGame(game, "一\n\n二\n\n三\n\n四\n.wait 1000000\n");
    // The first read line is written at once; 二, read at 2 s, and 三, on the screen when the
    // game is saved, would wait two minutes for the next timed write, but the quick save at
    // 3 s writes them.
    const CommandRun killed =
        runGame(game, "1000 click 10 10\n2000 click 10 10\n3000 key Insert\n4000 kill\n", 10000);
    EXPECT_NE(killed.out.find("saved slot"), std::string::npos) << killed.out;
    EXPECT_NE(killed.out.find("killed"), std::string::npos) << killed.out;

    const CommandRun next = runGame(game, "500 key KP_Divide\n", 3000);
    EXPECT_EQ(next.status, 0) << next.out;
    // Skip mode passes the three pages read before the save and stops at the fourth.
    const size_t four = next.out.find("message \"四\"");
    ASSERT_NE(four, std::string::npos) << next.out;
    size_t skipped = 0;
    for (size_t at = next.out.find("message skipped"); at < four;
         at = next.out.find("message skipped", at + 1))
        ++skipped;
    EXPECT_EQ(skipped, 3u) << next.out;
    EXPECT_EQ(next.out.substr(four).find("message skipped"), std::string::npos) << next.out;
}

} // namespace
} // namespace velmira::test
