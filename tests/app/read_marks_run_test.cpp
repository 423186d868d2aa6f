// Read marks over two runs of the whole engine, headless: what the first run read, the
// second skips and types at the read-text speed; what it did not read ends skip mode
// unless the player lets skipping pass every page. Ctrl, the forced skip, passes it all.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "save/read_mark_store.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using Kind = PageEvent::Kind;

struct GameRun : test::HeadlessEngine {
    GameRun(const test::TempGame& game, std::string_view timelineText, uint32_t maxMs)
        : HeadlessEngine(game, test::timeline(timelineText), maxMs) {
        engine.run();
    }
    // The first event of a kind for the page (UINT32_MAX when it never came).
    uint32_t at(std::string_view text, Kind kind) const {
        bool inside = false;
        for (const test::RecordedPage& p : events.pages) {
            if (p.kind == Kind::Shown) inside = p.text == text;
            if (inside && p.kind == kind) return p.ms;
        }
        return UINT32_MAX;
    }
    bool ended(std::string_view text, Kind kind) const { return at(text, kind) != UINT32_MAX; }
};

// Three pages, ended by lines 2, 4 and 6; the first run reads the first two and closes the
// window on the second.
void readTwoPages(const test::TempGame& game, const UserPreferences& preferences) {
    test::addGame(game, "一\n\n二\n\n三\n.wait 100000\n", test::GameSetup().title("既読"));
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
    GameRun first(game, "1000 click 10 10\n2000 close\n", 5000);
    EXPECT_TRUE(first.ended("一", Kind::Advanced));
    EXPECT_NE(first.at("二", Kind::Shown), UINT32_MAX);
    EXPECT_FALSE(first.ended("三", Kind::Shown));
}

TEST(ReadMarksRun, SkipModePassesWhatWasReadInTheLastRunAndCtrlPassesEveryPage) {
    struct Case {
        const char* input;
        bool skipAll;
        bool stopsAtThree;
    };
    const Case cases[] = {
        {"500 key KP_Divide\n", false, true}, // skip mode, "既読のみ": ends at unread text
        {"500 key KP_Divide\n", true, false},
        // Ctrl is the forced skip: unread text passes whatever the rule says.
        {"500 keydown Control_L\n2500 keyup Control_L\n", false, false},
        {"500 keydown Control_L\n2500 keyup Control_L\n", true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.input) + (c.skipAll ? " all" : " read only"));
        test::TempGame game;
        UserPreferences preferences;
        preferences.skipAll = c.skipAll;
        readTwoPages(game, preferences);

        GameRun second(game, std::string(c.input) + "3000 click 10 10\n", 5000);
        EXPECT_GE(second.at("一", Kind::Skipped), 500u);
        EXPECT_TRUE(second.ended("二", Kind::Skipped));
        const uint32_t three = second.at("三", Kind::Shown);
        ASSERT_LT(three, 1000u);
        if (c.stopsAtThree) {
            EXPECT_FALSE(second.ended("三", Kind::Skipped));
            EXPECT_GE(second.at("三", Kind::Advanced), 3000u);
        } else {
            EXPECT_LT(second.at("三", Kind::Skipped), 1000u);
        }
    }
}

TEST(ReadMarksRun, SkippingAllTurnedOnAtAnUnreadPageLetsSkipModePassIt) {
    // Skip mode ends at the unread page; the player opens the settings there, chooses
    // "全て" and turns skip mode on again: the page on screen passes, and so would the
    // next unread one.
    test::TempGame game;
    readTwoPages(game, UserPreferences());
    GameRun second(game,
                   "0 dialog set skipAll 1\n0 dialog ok\n500 key KP_Divide\n"
                   "1500 key Escape\n2000 key KP_Divide\n",
                   5000);
    EXPECT_TRUE(second.ended("二", Kind::Skipped));
    EXPECT_TRUE(second.report.says("dialog set skipAll 1"));
    const uint32_t skipped = second.at("三", Kind::Skipped);
    EXPECT_GE(skipped, 2000u);
    EXPECT_LT(skipped, 2100u);
}

TEST(ReadMarksRun, ReadTextTypesAtTheReadSpeed) {
    // Unread text types at 24 ms a unit (speed 0), read text at once (speed 4): in the
    // second run the read page is out within a few refresh slots, the unread one a second
    // later.
    test::TempGame game;
    UserPreferences preferences;
    preferences.textSpeedUnread = 0;
    preferences.textSpeedRead = 4;
    readTwoPages(game, preferences);

    GameRun second(game, "3000 click 10 10\n6000 click 10 10\n", 9000);
    const uint32_t one = second.at("一", Kind::Shown);
    EXPECT_LE(second.at("一", Kind::Revealed), one + 3 * 17);
    const uint32_t three = second.at("三", Kind::Shown);
    ASSERT_NE(three, UINT32_MAX);
    EXPECT_GE(second.at("三", Kind::Revealed), three + 4 * 24 - 24);
}

TEST(ReadMarksRun, MarksAreNotWrittenWhenNothingNewWasRead) {
    test::TempGame game;
    readTwoPages(game, UserPreferences());
    const SaveFolder folder(game.saveFolder());
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(folder.read(ReadMarkStore::kFileName, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), std::string("\\2 4\rstart.txt\r") + '\0');
    // A name line with no ranges is read and dropped, so a rewrite would lose it: it stays
    // while the second run reads only what the first did.
    const std::string planted = std::string("\\2 4\rstart.txt\rplanted.txt\r") + '\0';
    ASSERT_TRUE(folder.write(ReadMarkStore::kFileName, {planted.begin(), planted.end()}));
    GameRun second(game, "1000 click 10 10\n2000 close\n", 5000);
    ASSERT_TRUE(folder.read(ReadMarkStore::kFileName, bytes));
    EXPECT_EQ(std::string(bytes.begin(), bytes.end()), planted);
}

} // namespace
} // namespace velmira
