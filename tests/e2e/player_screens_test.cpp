// The sample game's screens as a player meets them, played headless by the velmira program
// with --trace: what the report says and what the shots show.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "graphics/surface.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/run_command.h"

namespace velmira::test {
namespace {

// Plays the sample game headless over a save folder of its own with the timeline; what it
// printed on standard error.
CommandRun playSample(const TempGame& scratch, const std::string& timeline, uint32_t maxMs) {
    scratch.writeFile("timeline.txt", timeline);
    return runCommand(std::string(VELMIRA_BINARY_PATH) + " --headless --trace --max-ms " +
                      std::to_string(maxMs) + " --timeline " + scratch.dir() +
                      "timeline.txt --save-dir " + scratch.dir() + "save " + VELMIRA_BUILD_DIR +
                      " 2>&1 >/dev/null");
}

// Whether rows top to bottom - 1 of two frames are the same.
bool sameRows(const Surface& a, const Surface& b, int32_t top, int32_t bottom) {
    for (int32_t y = top; y < bottom; ++y)
        if (std::memcmp(a.row(y), b.row(y), size_t(a.width()) * 3) != 0) return false;
    return true;
}

// Clicks through the first seven pages: the keeper's first, voiced line is entry 2 of the
// history, its row the second from the bottom (y 450-524); the player's answer below it
// and the narration above it have no voice.
std::string toTheKeepersGreeting() {
    std::string t;
    for (int ms : {1500, 3000, 4500, 6000, 8000, 10000, 12000, 14000, 16000, 18000})
        t += std::to_string(ms) + " click 400 300\n";
    return t;
}

TEST(PlayerScreens, AVoicedHistoryRowLightsUpAndReplaysItsVoiceOnClickAndEnter) {
    TempGame scratch;
    const CommandRun run =
        playSample(scratch,
                   toTheKeepersGreeting() + "20000 key Up\n"
                                            "20500 move 400 300\n20600 shot plain.png\n"
                                            "21000 move 400 487\n21100 shot hover.png\n"
                                            "21500 click 400 487\n" // his row
                                            "22000 key Return\n"    // the row under the mouse
                                            "22500 move 400 300\n"  // a row without a voice
                                            "22600 key Return\n"    // replays nothing
                                            "23000 key Down\n"      // the arrow reaches his row
                                            "23500 key Return\n",
                   25000);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_EQ(occurrences(run.out, "voice replayed keeper\\ro_001.ogg\n"), 3u) << run.out;
    EXPECT_EQ(occurrences(run.out, "voice replayed"), 3u) << run.out;

    const OwnedSurface plain = timelineShot(scratch, "plain.png"),
                       hover = timelineShot(scratch, "hover.png");
    ASSERT_FALSE(plain.empty() || hover.empty());
    EXPECT_FALSE(sameRows(plain, hover, 450, 525)) << "the row did not light up";
    EXPECT_TRUE(sameRows(plain, hover, 0, 450));
    EXPECT_TRUE(sameRows(plain, hover, 525, 600));
}

TEST(PlayerScreens, AQuickSaveIsToldInTheTopRightCornerForAMomentAndAQuickLoadToo) {
    TempGame scratch;
    // The first page waits from about 2.1 s; the notice shows from the save on for 1.5 s.
    const CommandRun run = playSample(scratch,
                                      "3000 shot before.png\n3100 key Insert\n"
                                      "3300 shot saved.png\n4700 shot later.png\n"
                                      "5000 key Delete\n5200 shot loaded.png\n",
                                      6000);
    EXPECT_EQ(run.status, 0) << run.out;
    EXPECT_NE(run.out.find("saved slot 0"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("loaded slot 0"), std::string::npos) << run.out;
    const OwnedSurface before = timelineShot(scratch, "before.png"),
                       saved = timelineShot(scratch, "saved.png"),
                       later = timelineShot(scratch, "later.png"),
                       loaded = timelineShot(scratch, "loaded.png");
    ASSERT_FALSE(before.empty() || saved.empty() || later.empty() || loaded.empty());
    // The notice lies in the top rows; the rest of the picture is the page's.
    EXPECT_FALSE(sameRows(before, saved, 0, 50)) << "no notice after the quick save";
    EXPECT_TRUE(sameRows(before, saved, 50, 440));
    EXPECT_TRUE(sameRows(before, later, 0, 50)) << "the notice stayed";
    EXPECT_FALSE(sameRows(before, loaded, 0, 50)) << "no notice after the quick load";
    EXPECT_FALSE(sameRows(saved, loaded, 0, 50)) << "the quick load's notice says the same";
}

TEST(PlayerScreens, BackToTheTitleAsksAndANoLeavesThePageAsItWas) {
    TempGame scratch;
    // Shots 1024 ms apart show the same cell of the wait icon.
    const CommandRun run = playSample(scratch,
                                      "3000 shot before.png\n"
                                      "3100 answer no\n3100 key shift+Home\n"
                                      "4024 shot after.png\n"
                                      "5000 key shift+Home\n", // answered yes
                                      7000);
    EXPECT_EQ(run.status, 0) << run.out;
    const std::string asked = "question \"タイトル画面に戻りますか？\" (黄昏の灯台守) answered ";
    const size_t no = run.out.find(asked + "no\n"), yes = run.out.find(asked + "yes\n");
    ASSERT_NE(no, std::string::npos) << run.out;
    ASSERT_NE(yes, std::string::npos) << run.out;
    // Only the yes left the page, and the story started again.
    const size_t left = run.out.find("message left");
    EXPECT_GT(left, yes) << run.out;
    EXPECT_NE(run.out.find("message \"", left), std::string::npos) << run.out;
    const OwnedSurface before = timelineShot(scratch, "before.png"),
                       after = timelineShot(scratch, "after.png");
    ASSERT_FALSE(before.empty() || after.empty());
    EXPECT_TRUE(sameRows(before, after, 0, 600)) << "the page changed";
}

} // namespace
} // namespace velmira::test
