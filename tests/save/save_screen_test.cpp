// The save/load screen on the whole engine, headless: a game of two pages whose screen
// pictures are plain colours, timelines that open the screen with its keys and click its
// cells, buttons, protect box and memo line, and a scripted memo field. What the screen
// did is read from the engine's reports and from the slot files.
#include "save/save_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "platform/encoding.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "save/save_slots.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "ui/memo_edit.h"

namespace velmira {
namespace {

using test::TempGame;
using ::testing::ElementsAre;

std::vector<uint8_t> plain(int w, int h, test::Rgba colour) {
    return test::rgbaPng(w, h, [&](int, int) { return colour; });
}

// Pages "a" and "b", the text out at once; the screens' thirteen pictures.
void addSlotGame(const TempGame& game, std::string_view script = "a\n\nb\n\n.wait 1000000\n") {
    test::GameSetup setup;
    setup.title("保存画面");
    for (const char* mode : {"save", "load"}) {
        const std::string p = std::string("img\\sys_") + mode + "_";
        setup.member(p + "base.png", plain(800, 600, {10, 0, 109, 200}))
            .member(p + "empty.png", plain(104, 78, {40, 40, 40, 255}))
            .member(p + "ok.png", plain(110, 36, {0, 120, 0, 255}))
            .member(p + "del.png", plain(110, 36, {120, 0, 0, 255}))
            .member(p + "back.png", plain(110, 36, {0, 0, 120, 255}))
            .member(p + "cursor.png", plain(108, 82, {255, 255, 0, 80}));
    }
    setup.member("img\\sys_save_quick.png", plain(30, 22, {255, 160, 0, 255}));
    test::addGame(game, script, setup);
    UserPreferences preferences;
    preferences.textSpeedUnread = 4;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

// Answers the memo field's edits in order (UTF-8; nothing: cancelled) and keeps the memos
// each edit started from.
struct ScriptedMemo final : MemoEdit {
    explicit ScriptedMemo(std::vector<std::optional<std::string>> answers)
        : answers(std::move(answers)) {}
    std::optional<std::string> edit(std::string_view memo) override {
        started.push_back(platform::sjisToUtf8(memo));
        if (answers.empty()) return std::nullopt;
        std::optional<std::string> answer = answers.front();
        answers.erase(answers.begin());
        if (answer) return platform::utf8ToSjis(*answer);
        return answer;
    }
    std::vector<std::optional<std::string>> answers;
    std::vector<std::string> started;
};

// Where the timelines click.
std::string at(Point p) {
    return "click " + std::to_string(p.x) + " " + std::to_string(p.y);
}
std::string cellOf(int32_t slot) {
    const Point c = SaveLoadScreen::cell(slot);
    return at({c.x + 52, c.y + 39});
}
const std::string kOk = at({445, 560}), kDelete = at({575, 560}), kProtect = at({157, 562}),
                  kMemo = at({400, 530});

// One step every 200 ms from 1000 ms on.
std::string steps(std::initializer_list<std::string> list) {
    std::string t;
    uint32_t ms = 1000;
    for (const std::string& step : list) {
        t += std::to_string(ms) + " " + step + "\n";
        ms += 200;
    }
    return t;
}

struct ScreenRun {
    test::RunReport report;
    platform::HeadlessPlatform platform;
    Trace trace;
    test::RecordingObserver events{platform};
    ScriptedMemo memo;
    Engine engine;

    ScreenRun(const TempGame& game, const std::string& timelineText,
              std::vector<std::optional<std::string>> memos = {})
        : platform(report.options(platform::HeadlessOptions{test::timeline(timelineText), 20000})),
          memo(std::move(memos)),
          engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                 events, &memo) {
        engine.run();
    }
    std::vector<std::string> shown() const {
        std::vector<std::string> out;
        for (const test::RecordedPage& p : events.pages)
            if (p.kind == PageEvent::Kind::Shown) out.push_back(p.text);
        return out;
    }
    int closed() const {
        int n = 0;
        for (const auto& e : events.screens)
            n += e.kind == test::RecordedScreenEvent::Kind::Closed;
        return n;
    }
};

std::optional<SlotHeader> header(const TempGame& game, int32_t slot) {
    std::vector<uint8_t> bytes;
    if (!SaveFolder(game.saveFolder()).read(SaveSlots::fileName(slot), bytes)) return std::nullopt;
    SlotHeader h;
    h.assign(bytes.data(), bytes.size());
    return h;
}

TEST(SaveLoadScreen, SaveModeSavesAnOpenSlotAndRefusesTheQuickSaveCellAndProtectedSlots) {
    TempGame game;
    addSlotGame(game);
    ScreenRun run(game, steps({
                            "key Insert", // the quick save, slot 0
                            "key Home",
                            kOk,       // nothing selected
                            cellOf(0), // the quick-save cell cannot be chosen...
                            kOk,       // ...so this saves nothing
                            cellOf(5),
                            kOk, // saved
                            kProtect,
                            kOk,
                            kDelete, // protected: neither saved over nor deleted
                            cellOf(7),
                            kProtect,
                            kDelete, // empty: nothing to protect or delete
                            cellOf(5),
                            kProtect,
                            kDelete, // unprotected, then deleted
                            "key Escape",
                        }));
    EXPECT_THAT(run.events.slotLines(),
                ElementsAre("saved slot 0", "screen save opened", "saved slot 5",
                            "slot 5 protected", "slot 5 unprotected", "slot 5 deleted"));
    EXPECT_EQ(run.closed(), 1);
    EXPECT_TRUE(header(game, 0));
    EXPECT_FALSE(header(game, 5));
    EXPECT_FALSE(header(game, 7)) << "protecting an empty slot wrote a file";
    // The page waits on: the screen left the game where it was.
    EXPECT_THAT(run.shown(), ElementsAre("a"));
}

TEST(SaveLoadScreen, LoadModeLoadsTheQuickSaveAndOffersNoEmptySlot) {
    TempGame game;
    addSlotGame(game);
    ScreenRun run(game, steps({
                            "key Insert",  // on page a
                            "click 10 10", // page b
                            "key End",
                            cellOf(5),
                            kOk, // empty: no button, nothing to load
                            cellOf(0),
                            kOk,
                        }));
    EXPECT_THAT(run.events.slotLines(),
                ElementsAre("saved slot 0", "screen load opened", "loaded slot 0"));
    EXPECT_EQ(run.closed(), 1);
    EXPECT_THAT(run.shown(), ElementsAre("a", "b", "a"));
}

TEST(SaveLoadScreen, AConfirmedMemoIsWrittenToTheHeaderAndACancelledOneChangesNothing) {
    TempGame game;
    addSlotGame(game);
    ScreenRun run(game,
                  steps({
                      "key Home",
                      cellOf(5),
                      kOk,
                      kMemo, // confirmed
                      kMemo, // cancelled
                      cellOf(7),
                      kMemo, // an empty slot: no field opens
                      "rclick 10 10",
                  }),
                  {"灯台にて", std::nullopt, "never asked"});
    EXPECT_THAT(run.memo.started, ElementsAre("", "灯台にて"));
    EXPECT_THAT(run.events.slotLines(),
                ElementsAre("screen save opened", "saved slot 5", "slot 5 memo \"灯台にて\""));
    EXPECT_EQ(run.closed(), 1);
    const std::optional<SlotHeader> h = header(game, 5);
    ASSERT_TRUE(h);
    EXPECT_EQ(platform::sjisToUtf8(h->text(SlotHeader::Line::Memo)), "灯台にて");
    EXPECT_FALSE(h->isProtected());
}

TEST(SaveLoadScreen, TheArrowsMoveBetweenSlotsAndEnterTakesTheOneUnderTheMouse) {
    TempGame game;
    addSlotGame(game);
    // From the cell of slot 4 → reaches slot 5; Enter selects it, OK saves.
    ScreenRun run(game, steps({"key Home", "move " + cellOf(4).substr(6), "key Right", "key Return",
                               kOk, "key Escape"}));
    EXPECT_THAT(run.events.slotLines(), ElementsAre("screen save opened", "saved slot 5"));
}

TEST(SaveLoadScreen, TheSystemCommandOpensTheScreenItNames) {
    TempGame game;
    addSlotGame(game, "a\n\n.system save\n.system config\n.system Load\nb\n\n.wait 1000000\n");
    ScreenRun run(game, steps({"click 10 10", cellOf(3), kOk, "key Escape"}));
    EXPECT_THAT(run.events.slotLines(), ElementsAre("screen save opened", "saved slot 3"));
    EXPECT_THAT(run.shown(), ElementsAre("a", "b"));
}

} // namespace
} // namespace velmira
