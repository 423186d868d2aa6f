// The save/load screen on the whole engine, headless: a game of two pages whose screen
// pictures are plain colours, timelines that open the screen with its keys and click its
// cells, buttons, protect box and memo line, and a scripted memo field. What the screen
// did is read from the engine's reports and from the slot files.
#include "ui/save_screen.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "platform/encoding.h"
#include "platform/files.h"
#include "resource/save_folder.h"
#include "save/save_slots.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/slot_game.h"

namespace velmira {
namespace {

using test::TempGame;
using ::testing::ElementsAre;

using test::addSlotGame;
using test::clickCell;
using test::steps;
const std::string &kOk = test::kClickOk, &kDelete = test::kClickDelete,
                  &kProtect = test::kClickProtect, &kMemo = test::kClickMemo;

struct ScreenRun : test::HeadlessEngine {
    ScreenRun(const TempGame& game, const std::string& timelineText)
        : HeadlessEngine(game, test::timeline(timelineText, game.dir()), 20000) {
        engine.run();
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
                            kOk,          // nothing selected
                            clickCell(0), // the quick-save cell cannot be chosen...
                            kOk,          // ...so this saves nothing
                            clickCell(5),
                            kOk, // saved
                            kProtect,
                            kOk,
                            kDelete, // protected: neither saved over nor deleted
                            clickCell(7),
                            kProtect,
                            kDelete, // empty: nothing to protect or delete
                            clickCell(5),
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
                            clickCell(5),
                            kOk, // empty: no button, nothing to load
                            clickCell(0),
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
    ScreenRun run(game, steps({
                            "key Home",
                            clickCell(5),
                            kOk,
                            kMemo,
                            "text 灯台にて",
                            "key Return", // confirmed
                            kMemo,
                            "text 消える",
                            "key Escape", // cancelled: the old memo stays
                            kMemo,
                            "text 、夜",
                            clickCell(6), // a click elsewhere confirms (and selects nothing)
                            clickCell(7),
                            kMemo,    // an empty slot: no field opens...
                            "text x", // ...so nothing takes this
                            "rclick 10 10",
                        }));
    EXPECT_THAT(run.events.slotLines(),
                ElementsAre("screen save opened", "saved slot 5", "slot 5 memo \"灯台にて\"",
                            "slot 5 memo \"灯台にて、夜\""));
    EXPECT_EQ(run.closed(), 1);
    const std::optional<SlotHeader> h = header(game, 5);
    ASSERT_TRUE(h);
    EXPECT_EQ(platform::sjisToUtf8(h->text(SlotHeader::Line::Memo)), "灯台にて、夜");
    EXPECT_FALSE(h->isProtected());
    EXPECT_FALSE(header(game, 7));
}

TEST(SaveLoadScreen, TheArrowsMoveBetweenSlotsAndEnterTakesTheOneUnderTheMouse) {
    TempGame game;
    addSlotGame(game);
    // From the cell of slot 4 → reaches slot 5; Enter selects it, OK saves.
    ScreenRun run(game, steps({"key Home", "move " + clickCell(4).substr(6), "key Right",
                               "key Return", kOk, "key Escape"}));
    EXPECT_THAT(run.events.slotLines(), ElementsAre("screen save opened", "saved slot 5"));
}

TEST(SaveLoadScreen, TheDescriptionIsDrawnAfreshFromTheSlotsHeaderAfterEveryChange) {
    // Each change of the selected slot shows what its header now holds, and only that: a
    // memo saved over, a protection ticked and unticked, a deleted slot give the frames
    // of the moments they undo, byte for byte.
    TempGame game;
    addSlotGame(game);
    ScreenRun run(game, steps({"key Home",
                               "shot opened.png", // slot 5 empty, nothing selected
                               clickCell(5), kOk,
                               "shot saved.png", // chapter, date and counter; no memo
                               kMemo, "text 灯台にて", "key Return", "shot memo.png",
                               kOk, // saved over: a fresh header without a memo
                               "shot saved_over.png", kProtect, "shot protected.png", kProtect,
                               "shot unprotected.png", kDelete, "shot deleted.png", "key Escape"}));
    EXPECT_THAT(run.events.slotLines(),
                ElementsAre("screen save opened", "saved slot 5", "slot 5 memo \"灯台にて\"",
                            "saved slot 5", "slot 5 protected", "slot 5 unprotected",
                            "slot 5 deleted"));
    const auto shot = [&](const char* name) { return test::timelineShotFile(game, name); };
    ASSERT_FALSE(shot("saved.png").empty());
    EXPECT_NE(shot("memo.png"), shot("saved.png"));
    EXPECT_EQ(shot("saved_over.png"), shot("saved.png")) << "the old memo stayed";
    EXPECT_NE(shot("protected.png"), shot("saved.png"));
    EXPECT_EQ(shot("unprotected.png"), shot("saved.png")) << "the protect mark stayed";
    EXPECT_EQ(shot("deleted.png"), shot("opened.png")) << "the deleted slot's lines stayed";
}

TEST(SaveLoadScreen, ADamagedHeadersTextStaysOnItsLinesAndOffTheButtons) {
    // Every line as long as a header holds, full of line feeds and wide characters, and the
    // longest counter: selecting the slot changes no pixel of the buttons' rows right of
    // the protect box, nor between the memo's line and the buttons.
    TempGame game;
    addSlotGame(game);
    SlotHeader damaged;
    const std::string wide = platform::utf8ToSjis("\n灯台守灯台守灯台守灯台守灯台守灯台守灯台守");
    std::string text;
    while (text.size() + wide.size() < SlotHeader::kTextBytes)
        text += wide;
    for (auto line : {SlotHeader::Line::Date, SlotHeader::Line::Chapter, SlotHeader::Line::Memo})
        damaged.setText(line, text);
    damaged.setCounter(INT32_MIN);
    damaged.setProtected(true);
    ASSERT_TRUE(SaveFolder(game.saveFolder())
                    .write(SaveSlots::fileName(5),
                           std::vector<uint8_t>(damaged.bytes().begin(), damaged.bytes().end())));
    ScreenRun run(game, steps({"key Home", "shot plain.png", clickCell(5), "shot selected.png",
                               "key Escape"}));
    const OwnedSurface plain = test::timelineShot(game, "plain.png"),
                       selected = test::timelineShot(game, "selected.png");
    ASSERT_FALSE(plain.empty() || selected.empty());
    const auto sameRows = [&](int32_t top, int32_t bottom, int32_t left) {
        for (int32_t y = top; y < bottom; ++y)
            if (std::memcmp(plain.row(y) + left * 3, selected.row(y) + left * 3,
                            size_t(800 - left) * 3) != 0)
                return false;
        return true;
    };
    EXPECT_TRUE(sameRows(542, 600, 390)) << "text ran over the buttons";
    EXPECT_TRUE(sameRows(542, 553, 0)) << "text ran below the memo's line";
    EXPECT_FALSE(sameRows(456, 542, 150)) << "the slot's lines were not drawn";
}

TEST(SaveLoadScreen, ASaveOrLoadThatFailsOnTheScreenIsToldWithItsReason) {
    {
        // Past the file-size limit nothing can be saved.
        TempGame game;
        addSlotGame(game);
        platform::ignoreFileSizeSignal();
        rlimit old{};
        ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
        rlimit small = old;
        small.rlim_cur = 4096;
        ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
        ScreenRun run(game, steps({"key Home", clickCell(5), kOk, "key Escape"}));
        setrlimit(RLIMIT_FSIZE, &old);
        EXPECT_THAT(run.events.slotLines(),
                    ElementsAre("screen save opened", "could not save slot 5"));
        EXPECT_EQ(platform::sjisToUtf8(run.engine.overlay().noticeText()),
                  "セーブできませんでした：ファイルの大きさが上限を超えます");
    }
    // An empty slot file shows on the load screen and does not load.
    TempGame game;
    addSlotGame(game);
    ASSERT_TRUE(SaveFolder(game.saveFolder()).write(SaveSlots::fileName(5), {}));
    ScreenRun run(game, steps({"key End", clickCell(5), kOk}));
    EXPECT_THAT(run.events.slotLines(), ElementsAre("screen load opened", "could not load slot 5"));
    EXPECT_EQ(run.closed(), 1);
    EXPECT_EQ(platform::sjisToUtf8(run.engine.overlay().noticeText()),
              "ロードできませんでした：セーブデータが壊れています");
}

TEST(SaveLoadScreen, TheSystemCommandOpensTheScreenItNames) {
    TempGame game;
    addSlotGame(game, "a\n\n.system save\n.system config\n.system Load\nb\n\n.wait 1000000\n");
    ScreenRun run(game, steps({"click 10 10", clickCell(3), kOk, "key Escape"}));
    EXPECT_THAT(run.events.slotLines(), ElementsAre("screen save opened", "saved slot 3"));
    EXPECT_THAT(run.shown(), ElementsAre("a", "b"));
}

} // namespace
} // namespace velmira
