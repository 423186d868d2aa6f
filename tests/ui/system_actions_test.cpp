// The dispatcher of the system actions with a recording set of screens: which screen each
// action opens, what it answers, and the actions refused during a scene replay or in the
// "system" display mode. The pump, window, script state and save slots are the engine's
// own over the headless platform.
#include "ui/system_actions.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/engine_screen_host.h"
#include "app/screen.h"
#include "app/window_fixture.h"
#include "audio/sound_channels.h"
#include "platform/encoding.h"
#include "resource/archive.h"
#include "resource/save_folder.h"
#include "resource/trace.h"
#include "save/save_slots.h"
#include "script/script_state.h"
#include "support/game_fixture.h"
#include "text/history.h"
#include "ui/actions.h"
#include "ui/button_set.h"

namespace velmira {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

// Keeps the screens asked for; the load screen answers `loads`.
struct RecordingScreens final : SystemScreens {
    // Records the request only; with no return value, the dispatcher gets no answer from the
    // history screen.
    void showHistory() override { opened.push_back("history"); }
    // Logs which mode was asked for and reports a change only when the load screen is shown with
    // `loads` set, so a save screen never counts as a new position.
    bool showSlots(SlotScreenMode mode) override {
        opened.push_back(mode == SlotScreenMode::Save ? "save" : "load");
        return mode == SlotScreenMode::Load && loads;
    }
    // The settings screen always answers false, so serving it never reports a change.
    bool showSettings() override {
        opened.push_back("settings");
        return false;
    }
    std::vector<std::string> opened;
    bool loads = false;
};

// Keeps the notices posted (in UTF-8).
struct RecordingNotices final : Notices {
    // Notices arrive in Shift-JIS and are stored converted, so the expectations can be written as
    // UTF-8 literals.
    void post(std::string_view text) override { posted.push_back(platform::sjisToUtf8(text)); }
    std::vector<std::string> posted;
};

// Members are built in declaration order, and later ones take references to earlier ones
// (`archives` to `game` and `trace`, `saves` to `folder`, `script`, `sound`, `screen` and
// `history`, `actions` to nearly all), so reordering these fields would hand out unbuilt objects.
struct Dispatcher : test::WindowFixture {
    test::TempGame game;
    Trace trace;
    ArchiveIndex archives{game.dataFolder(), trace};
    SaveFolder folder{game.saveFolder()};
    EventPump pump{platform.events(), platform.clock(), window, preferences, platform.pad()};
    EngineObserver observer;
    ScriptState script{trace, folder, platform.clock()};
    Screen screen{platform.window(), platform.clock(), pump, archives, preferences, {64, 48}};
    SoundChannels sound{nullptr, archives, preferences, platform.clock(), platform.threads()};
    History history;
    // The saved game is put together from the live script, sound, layers, history and scene, so a
    // quick save here writes a real slot file into the temporary save folder.
    SaveSlots saves{folder, platform.calendar(),
                    SavedGame{script, sound, screen.layers(), history, screen.frames().scene},
                    observer};
    ButtonSets buttons;
    EngineScreenHost host{pump, screen, buttons, platform.window(), platform.clock()};
    RecordingScreens screens;
    RecordingNotices notices;
    // What the player picks from the popup menu.
    int32_t menuChoice = 0;
    // The popup menu is played by this callback: it puts `menuChoice` back as the pending action,
    // which lets one serve call handle both the menu and the choice made in it.
    SystemActions actions{host, window, script, saves, screens, notices, [this] {
                              pump.input().setPendingAction(menuChoice);
                          }};

    // The screen's buffers must exist before any action is served. Adv is the mode in which
    // actions are served; one test switches to System to see them refused. The local flag is
    // defined here so `replayScene` has a flag to assign.
    Dispatcher() {
        screen.createBuffers();
        script.setScriptMode(ScriptMode::Adv);
        script.flags().define(FlagKind::Local, 0, kSceneReplayVariable);
    }
    void replayScene() { script.flags().assign(kSceneReplayVariable, 1); }
    // Feeds one action the way input would, through the pump's pending action. It returns serve's
    // answer, which in these tests is true only for a load that went through or an accepted return
    // to the title.
    bool serve(int32_t action) {
        pump.input().setPendingAction(action);
        return actions.serve(InputContext::Game);
    }
    // A slot counts as saved when its file can be read back from the save folder; the bytes
    // themselves are discarded.
    bool slotSaved(int32_t slot) const {
        std::vector<uint8_t> bytes;
        return folder.read(SaveSlots::fileName(slot), bytes);
    }
};

// Each case gets a fresh fixture, so `opened` holds exactly one screen. The pending action must be
// 0 afterwards, meaning the action was consumed.
TEST(SystemActions, EachScreenActionOpensItsScreenAndOnlyALoadChangesThePosition) {
    struct Case {
        int32_t action;
        bool loads;
        const char* opened;
        bool changed;
    };
    // For example, {kActionLoad, true}: showSlots(Load) answers `loads` = true, so serve returns
    // true. The same action with false opens the same screen but returns false.
    for (const Case& c :
         {Case{kActionHistory, false, "history", false}, Case{kActionSave, false, "save", false},
          Case{kActionLoad, true, "load", true}, Case{kActionLoad, false, "load", false},
          Case{kActionConfig, false, "settings", false}}) {
        Dispatcher d;
        d.screens.loads = c.loads;
        EXPECT_EQ(d.serve(c.action), c.changed) << c.action;
        EXPECT_THAT(d.screens.opened, ElementsAre(c.opened)) << c.action;
        EXPECT_EQ(d.pump.input().pendingAction(), 0) << c.action;
    }
}

TEST(SystemActions, ASceneReplayRefusesEverySaveAndLoadButNotTheHistory) {
    for (int32_t action : {kActionSave, kActionLoad, kActionQuickSave, kActionQuickLoad}) {
        Dispatcher d;
        // `loads` is true so that a load screen that was wrongly opened would show up as a true
        // result, not hide behind a cancelled load.
        d.screens.loads = true;
        d.replayScene();
        EXPECT_FALSE(d.serve(action)) << action;
        EXPECT_THAT(d.screens.opened, IsEmpty()) << action;
        EXPECT_FALSE(d.slotSaved(SaveSlots::kQuickSaveSlot)) << action;
        // A refused action is still consumed, so it does not fire again on the next call.
        EXPECT_EQ(d.pump.input().pendingAction(), 0) << action << " was not taken";
    }
    // The history stays open to the player during a replay.
    Dispatcher d;
    d.replayScene();
    d.serve(kActionHistory);
    EXPECT_THAT(d.screens.opened, ElementsAre("history"));
    // Without the replay the quick save writes slot 0.
    Dispatcher free;
    EXPECT_FALSE(free.serve(kActionQuickSave));
    EXPECT_TRUE(free.slotSaved(SaveSlots::kQuickSaveSlot));
}

// The menu callback turns kActionMenu into a pending kActionLoad, and the load's true comes back
// from the same serve call.
TEST(SystemActions, TheMenusChoiceIsServedInTheSameCall) {
    Dispatcher d;
    d.screens.loads = true;
    d.menuChoice = kActionLoad;
    EXPECT_TRUE(d.serve(kActionMenu));
    EXPECT_THAT(d.screens.opened, ElementsAre("load"));
}

// One fixture serves all four actions. The pending action is cleared by hand between them, so each
// call sees only its own action.
TEST(SystemActions, TheSystemDisplayModeServesNothing) {
    Dispatcher d;
    d.screens.loads = true;
    d.script.setScriptMode(ScriptMode::System);
    for (int32_t action : {kActionSave, kActionLoad, kActionHistory, kActionQuickSave}) {
        EXPECT_FALSE(d.serve(action)) << action;
        d.pump.input().clearPendingAction();
    }
    EXPECT_THAT(d.screens.opened, IsEmpty());
    EXPECT_FALSE(d.slotSaved(SaveSlots::kQuickSaveSlot));
}

} // namespace
} // namespace velmira

namespace velmira {
namespace {

// Order matters here. The first quick load meets an empty save folder and fails with a notice; the
// save then creates the slot, so the second load succeeds. Notices are kept in call order.
TEST(SystemActions, AQuickSaveAndAQuickLoadSayHowTheyWent) {
    Dispatcher d;
    EXPECT_FALSE(d.serve(kActionQuickLoad)); // nothing saved yet
    EXPECT_FALSE(d.serve(kActionQuickSave));
    EXPECT_TRUE(d.serve(kActionQuickLoad));
    EXPECT_THAT(d.notices.posted, ElementsAre("ロードできませんでした：セーブデータがありません",
                                              "クイックセーブしました", "クイックロードしました"));
    // A scene replay refuses them without a word.
    Dispatcher replaying;
    replaying.replayScene();
    replaying.serve(kActionQuickSave);
    replaying.serve(kActionQuickLoad);
    EXPECT_THAT(replaying.notices.posted, IsEmpty());
}

// The window must exist before a question can be asked. Only the first answer, a no, is queued;
// the second call is expected to go through.
TEST(SystemActions, BackToTheTitleAsksFirstAsQuittingDoes) {
    Dispatcher d;
    ASSERT_TRUE(d.window.create());
    d.platform.dialogs().queueAnswer(false);
    EXPECT_FALSE(d.serve(kActionTitle)) << "answered no, the page goes on";
    EXPECT_FALSE(d.script.restartRequested());
    EXPECT_TRUE(d.serve(kActionTitle)) << "answered yes";
    // A return to the title reaches the script as a restart request.
    EXPECT_TRUE(d.script.restartRequested());
    // Both calls asked the same question under the game's caption, including the one answered no.
    const auto& asked = d.platform.dialogs().questions();
    ASSERT_EQ(asked.size(), 2u);
    for (const auto& q : asked) {
        EXPECT_EQ(q.text, "タイトル画面に戻りますか？");
        EXPECT_EQ(q.caption, "灯台");
    }
    // Whatever the answers were, the window is enabled again once the questions are over.
    EXPECT_TRUE(d.window.enabled());
}

} // namespace
} // namespace velmira
