// What the player is told after a save or a load: the problem each system error stands
// for, the words of each notice, and the problems real failures of the save folder give.
#include "save/save_notices.h"

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <string>

#include "platform/encoding.h"
#include "platform/files.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"

namespace velmira {
namespace {

using test::TempGame;

TEST(SaveNotices, EachSystemErrorStandsForTheProblemThePlayerIsToldOf) {
    struct Case {
        int error;
        SlotProblem problem;
    };
    for (const Case c :
         {Case{0, SlotProblem::None}, Case{ENOSPC, SlotProblem::NoSpace},
          Case{EDQUOT, SlotProblem::NoSpace}, Case{EFBIG, SlotProblem::FileTooLarge},
          Case{EROFS, SlotProblem::ReadOnly}, Case{EACCES, SlotProblem::NoPermission},
          Case{EPERM, SlotProblem::NoPermission}, Case{ENOENT, SlotProblem::NoFolder},
          Case{ENOTDIR, SlotProblem::NoFolder}, Case{ELOOP, SlotProblem::NoFolder},
          Case{EIO, SlotProblem::Failed}})
        EXPECT_EQ(slotProblemOf(std::error_code(c.error, std::generic_category())), c.problem)
            << c.error;
}

TEST(SaveNotices, QuickOnesAreToldWhenTheyWorkAndEveryFailureSaysWhy) {
    struct Case {
        SlotAction action;
        SlotProblem problem;
        const char* text; // UTF-8
    };
    for (const Case& c : {
             Case{SlotAction::QuickSave, SlotProblem::None, "クイックセーブしました"},
             Case{SlotAction::QuickLoad, SlotProblem::None, "クイックロードしました"},
             Case{SlotAction::Save, SlotProblem::None, ""}, // the slot shows it
             Case{SlotAction::Load, SlotProblem::None, ""}, // the game shows it
             Case{SlotAction::QuickSave, SlotProblem::NoSpace,
                  "セーブできませんでした：空き容量がありません"},
             Case{SlotAction::Save, SlotProblem::FileTooLarge,
                  "セーブできませんでした：ファイルの大きさが上限を超えます"},
             Case{SlotAction::Save, SlotProblem::ReadOnly,
                  "セーブできませんでした：保存先が読み取り専用です"},
             Case{SlotAction::Save, SlotProblem::NoPermission,
                  "セーブできませんでした：保存先を使う権限がありません"},
             Case{SlotAction::QuickSave, SlotProblem::NoFolder,
                  "セーブできませんでした：保存先のフォルダがありません"},
             Case{SlotAction::QuickLoad, SlotProblem::NoSaveData,
                  "ロードできませんでした：セーブデータがありません"},
             Case{SlotAction::Load, SlotProblem::Damaged,
                  "ロードできませんでした：セーブデータが壊れています"},
             Case{SlotAction::Load, SlotProblem::Failed,
                  "ロードできませんでした：ディスクの読み書きに失敗しました"},
         })
        EXPECT_EQ(platform::sjisToUtf8(saveNoticeText(c.action, SlotResult{c.problem})), c.text);
}

// A game of one page that waits; its save folder is the test's to break.
struct BrokenFolderRun : test::HeadlessEngine {
    explicit BrokenFolderRun(const TempGame& game)
        : HeadlessEngine(game, test::timeline("1000 key Escape\n"), 2000) {
        engine.run();
    }
};

TEST(SaveNotices, ASaveThatFailsOnTheDiskSaysWhatTheSystemSaid) {
    TempGame game;
    test::addGame(game, "a\n\n.wait 100000\n", test::GameSetup().title("t").size(320, 240));
    BrokenFolderRun run(game);
    SaveSlots& saves = *run.engine.saves();
    ASSERT_TRUE(saves.save(3));

    // Past the file-size limit: the write fails as on a full disk, with EFBIG.
    platform::ignoreFileSizeSignal();
    rlimit old{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &old), 0);
    rlimit small = old;
    small.rlim_cur = 4096;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const SlotResult tooLarge = saves.save(4);
    setrlimit(RLIMIT_FSIZE, &old);
    EXPECT_EQ(tooLarge.problem, SlotProblem::FileTooLarge);

    // The folder replaced by a file: no folder to save into, and none to load from.
    std::filesystem::remove_all(game.saveFolder());
    std::ofstream(game.saveFolder().substr(0, game.saveFolder().size() - 1)) << "x";
    EXPECT_EQ(saves.save(4).problem, SlotProblem::NoFolder);
    EXPECT_EQ(saves.load(3).problem, SlotProblem::NoSaveData);
}

} // namespace
} // namespace velmira
