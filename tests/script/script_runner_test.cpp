/*
 * Each test writes start.txt, and often more scripts, through the fixture, runs one main-loop turn
 * with runOnce, then checks what the turn left behind. The evidence is the sink's message log, the
 * UTF-8 trace lines, the flag values, the host's counters and what the chooser recorded. The
 * fixture's "test" command writes "test " plus its first argument into the log, so the log
 * interleaves messages and commands in the order they ran. Tests that need other behaviour bind
 * their own handler for "test", "wait", "img" or "voice" before running. State_.record writes into
 * a fresh RecordContainer and reads from one made by forReading, so one call serves both saving
 * and loading.
 */
#include <chrono>
#include <filesystem>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "resource/record_container.h"
#include "script_fixture.h"

namespace velmira::test {
namespace {

using ::testing::ElementsAre;
using ::testing::IsEmpty;

using ScriptRunnerTest = ScriptFixture;

// A message ends at a blank line or at a statement line, so "Name:spoken" stands alone and is
// shown before ".test after" runs. Text on the last line with nothing after it is never shown.
TEST_F(ScriptRunnerTest, TextLinesJoinIntoOneMessageShownBeforeTheNextStatement) {
    script("start.txt", "First line\n"
                        "second line\n"
                        "\n"
                        "Name:spoken\n"
                        ".test after\n"
                        "never shown at the end");
    ASSERT_TRUE(runOnce());
    // The two text lines joined by "/" form a single message, and an empty trace proves that none
    // of these lines failed.
    EXPECT_THAT(sink_.log, ElementsAre("First line/second line", "Name:spoken", "test after"));
    EXPECT_THAT(traces_, IsEmpty());
}

// Nothing was written to data/script, so the start script cannot be found and the turn reports
// failure.
TEST_F(ScriptRunnerTest, MissingStartScriptFailsTheRun) {
    EXPECT_FALSE(runOnce());
}

TEST_F(ScriptRunnerTest, EndOfRootStartsAgainFromTheFirstLine) {
    // The flag g is G000, the first global slot, so each turn adds one to the value stored in the
    // flag file.
    script("start.txt", "?g = g + 1\n");
    ASSERT_TRUE(runOnce());
    ASSERT_TRUE(runOnce());
    // Two turns each ran the line once, and globalFromFile flushes the flags and reads slot 0 as
    // four little-endian bytes.
    EXPECT_EQ(globalFromFile(0), 2);
    EXPECT_EQ(state_.root().name, ""); // the ended root is reset
    // One idle per ended root shows that a turn whose script simply ends lets one clock
    // millisecond pass.
    EXPECT_EQ(host_.idles, 2);         // each restart idles a turn, so time passes
}

// Whether start.txt is read again depends on its size and its write time.
TEST_F(ScriptRunnerTest, RestartsReadTheStartScriptAgainOnlyWhenItChanged) {
    namespace fs = std::filesystem;
    script("start.txt", ".test one\n");
    const std::string path = dir_.path() + "data/script/start.txt";
    const auto written = fs::last_write_time(path);
    ASSERT_TRUE(runOnce());
    // The same size and time: the file is taken as unchanged and not read again.
    script("start.txt", ".test two\n");
    // ".test two" is as long as ".test one", and the old time is put back, so the second turn
    // still logs "test one".
    fs::last_write_time(path, written);
    ASSERT_TRUE(runOnce());
    // A newer file is read.
    fs::last_write_time(path, written + std::chrono::seconds(1));
    // Moving the time forward one second with the size unchanged is enough for "test two" to be
    // read.
    ASSERT_TRUE(runOnce());
    // So is one of another size, and a file that went is missed at once.
    script("start.txt", ".test three\n");
    // ".test three" is two bytes longer, so the file is read again even though its time is older
    // than the last one seen.
    fs::last_write_time(path, written);
    ASSERT_TRUE(runOnce());
    fs::remove(path);
    // Once the file is deleted, the next turn fails straight away instead of running the copy it
    // read before.
    EXPECT_FALSE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test one", "test one", "test two", "test three"));
}

// Neither a pending restart nor a quit seen by the host takes the idle path that a plain end of
// script takes.
TEST_F(ScriptRunnerTest, ARestartRequestOrQuitDoesNotIdle) {
    runner_.commands().bind("wait", [this](const TokenList&) {
        state_.requestRestart();
        return true;
    });
    script("start.txt", ".wait\n");
    ASSERT_TRUE(runOnce());
    // The turn still returns true when quit is set; only the idle counter tells the two endings
    // apart.
    host_.quit = true;
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(host_.idles, 0);
}

TEST_F(ScriptRunnerTest, FailingLineIsTracedWithItsNumberAndWhyAndSkipped) {
    // A handler that returns false makes its line fail, and the runner traces that failure.
    runner_.commands().bind("img", [](const TokenList&) { return false; });
    script("start.txt",
           "; a comment\n"
           ".test one\n"
           ".Wait 100\n" // command names are case-sensitive
           ".bgmm\n"
           ".img 0\n"
           ".GOTO ending\n"
           ".test two\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test one", "test two"));
    // The line's own text first, then the reason.
    EXPECT_THAT(traces_,
                ElementsAre("エラー（start.txt:3）: unknown command \"Wait\" (command names are "
                            "case-sensitive: \"wait\")",
                            "エラー（start.txt:4）: unknown command \"bgmm\"",
                            "エラー（start.txt:5）: command \"img\" failed",
                            "エラー（start.txt:6）: label \"ending\" not found"));
    // The four failing lines are 3 to 6; each one pumps input once through pumpAndPollInput, so
    // host_.polls reaches 4.
    EXPECT_EQ(host_.polls, 4); // the failure path pumps input once per failing line
}

TEST_F(ScriptRunnerTest, AMissingMemberIsReportedOnceWithTheLineThatAskedForIt) {
    runner_.commands().bind("img", [this](const TokenList& args) {
        // As a picture load does: the reader is asked twice and fails both times.
        ArchiveReader reader(archives_);
        // The same missing picture is asked for twice in one line, yet the expectation below holds
        // only one trace line for it.
        const bool found = reader.open("img", args.token(1)) || reader.open("img", args.token(1));
        return found;
    });
    runner_.commands().bind("voice", [this](const TokenList& args) {
        ArchiveReader reader(archives_);
        // The result of open is ignored, so a missing voice never fails its line.
        reader.open("voice", args.token(0));
        return true; // a voice that is missing stays silent; the line goes on
    });
    // A loose bg.png makes the second img line find its file and trace nothing.
    dir_.write("data/img/bg.png", "x");
    script("start.txt", ".img 0 bg_tpo.png\n.img 0 bg.png\n.CALL sub.txt\n.CALL none.txt\n");
    script("sub.txt", ".voice a01.ogg\n");
    ASSERT_TRUE(runOnce());
    // Only the first entry carries the エラー prefix, because only that line failed. The missing
    // voice and the missing CALL are traced with a plain "file:line:" and their lines go on.
    EXPECT_THAT(traces_,
                ElementsAre("エラー（start.txt:1）: picture \"img\\bg_tpo.png\" not in any archive",
                            "sub.txt:1: voice \"voice\\a01.ogg\" not in any archive",
                            "start.txt:4: script \"script\\none.txt\" not in any archive"));
}

// A restart request ends the turn before the following script line runs.
TEST_F(ScriptRunnerTest, RestartRequestStopsBeforeTheNextLine) {
    runner_.commands().bind("wait", [this](const TokenList&) {
        state_.requestRestart(); // as a "back to title" action inside a wait would
        return true;
    });
    script("start.txt", ".test before\n.wait 0\n.test after\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test before"));
    EXPECT_TRUE(state_.restartRequested());
    EXPECT_EQ(state_.root().line, 2u); // the context keeps its place until prepared again
    // The second turn starts start.txt again from its top, so "test before" appears twice and
    // "test after" never appears.
    ASSERT_TRUE(runOnce());            // the next turn clears the request and starts afresh
    EXPECT_THAT(sink_.log, ElementsAre("test before", "test before"));
}

TEST_F(ScriptRunnerTest, QuitSeenByThePumpEndsEveryLoop) {
    script("start.txt", ".test one\n.test two\n.test three\n");
    // When the third pump sees quit, only two of the three lines run, and the turn still counts as
    // a success.
    host_.quitAfterPumps = 3;
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test one", "test two"));
}

TEST_F(ScriptRunnerTest, QuitAsksToCloseAndStopsWhenTheAnswerIsYes) {
    // QUIT calls requestClose, and the next input poll turns that into quit only while quitOnClose
    // is true.
    script("start.txt", ".QUIT\n.test after\n");
    ASSERT_TRUE(runOnce());
    EXPECT_TRUE(host_.closeRequested);
    EXPECT_THAT(sink_.log, IsEmpty());
    EXPECT_THAT(traces_, IsEmpty()); // quitting leaves before the trace

    host_.quit = false;
    host_.quitOnClose = false; // answered no: the script goes on after the failed line
    sink_.log.clear();
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test after"));
    EXPECT_THAT(traces_, ElementsAre("エラー（start.txt:1）: QUIT was not confirmed"));
}

// One script per row; the log shows which lines ran.
struct FlowCase {
    // The suffix of the generated test name, chosen by the name lambda at the end of
    // INSTANTIATE_TEST_SUITE_P.
    const char* name;
    const char* script;
    // Every log entry the row expects, in order; any difference fails the row.
    std::vector<std::string> log;
};

// One fixture per row, so rows share no flags, files or logs.
class ControlFlowTest : public ScriptFixture, public ::testing::WithParamInterface<FlowCase> {};

TEST_P(ControlFlowTest, RunsTheExpectedLines) {
    // Run pops answers from the front and gives 0 once they run out, so only the first SELECT of a
    // row gets choice 2.
    chooser_.answers = {2};
    script("start.txt", GetParam().script);
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(sink_.log, GetParam().log);
}

INSTANTIATE_TEST_SUITE_P(
    Statements, ControlFlowTest,
    ::testing::Values(
        FlowCase{"IfFalseTakesElse", ".IF 0\nA\n.ELSE\nB\n;", {"B"}},
        FlowCase{"IfTrueSkipsElse", ".IF 1\nA\n.ELSE\nB\n;", {"A"}},
        FlowCase{"IfParenthesisedKeyword", "?a=2\n.if(a-2)\n.test no\n.test yes\n", {"test yes"}},
        FlowCase{"IfFalseSkipsNestedBlock",
                 ".IF 0\n{\n.test a\n{\n.test b\n}\n}\n.test c\n",
                 {"test c"}},
        FlowCase{"IfTrueRunsBlockThenElseSkipsBlock",
                 ".IF 1\n{\n.test a\n}\n.else\n{\n.test b\n}\n.test c\n",
                 {"test a", "test c"}},
        // ".ELSE ;" is not the else line after a false IF; met in normal flow it skips
        // the statement after it.
        FlowCase{"ElseWithCommentIsNotTheElseLine",
                 ".IF 0\n.test a\n.ELSE ;\n.test b\n.test c\n",
                 {"test c"}},
        FlowCase{"GotoWithAndWithoutHash",
                 ".GOTO one\n.test skipped\n#one\n.test one\n.goto #two\n.test skipped\n#two\n"
                 ".test end\n",
                 {"test one", "test end"}},
        FlowCase{"GotoFirstLabelWins",
                 ".GOTO x\n#x\n.test first\n.EXIT\n#x\n.test second\n",
                 {"test first"}},
        FlowCase{"GotoLabelIsCaseSensitive", ".GOTO Label\n.test next\n#label\n", {"test next"}},
        FlowCase{"SelectRunsOneBranch",
                 ".SELECT\nOne\n; not a choice\n\nTwo\nThree\n.CASE 1\n.test 1\n.CASE 2 3\n"
                 ".test 2or3\n.CASE 3\n.test 3\n.ENDSEL\n.test after\n",
                 {"test 2or3", "test after"}},
        FlowCase{"CaseNumbersAreSeparatedByBlanksOnly",
                 ".SELECT\nA\nB\n.CASE 1,2\n.test listed\n.ENDSEL\n.test after\n",
                 {"test after"}},
        FlowCase{"SkippedBranchHidesItsNestedSelect",
                 ".SELECT\nA\nB\n.CASE 1\n{\n.SELECT\nC\n.CASE 1\n.test inner\n.ENDSEL\n}\n"
                 ".CASE 2\n.test outer\n.ENDSEL\n",
                 {"test outer"}},
        FlowCase{"ExitEndsTheRoot", ".test a\n.EXIT\n.test b\n", {"test a"}},
        FlowCase{"PageBreaksAndThreeDots", "A\n.\nB\n...\n.test c\n", {"A", "B", "test c"}}),
    [](const ::testing::TestParamInfo<FlowCase>& info) { return std::string(info.param.name); });

// The layout argument of SELECT goes to begin. Comment and blank lines are not offered as choices,
// and the others are numbered from 1 with their leading blanks cut.
TEST_F(ScriptRunnerTest, SelectHandsTheChoiceLinesToTheChooser) {
    chooser_.answers = {3};
    script("start.txt",
           ".SELECT map.txt\nOne\n; comment\n\n  Two  x>1\nThree\n.CASE 3\n.test three\n.ENDSEL\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(chooser_.layouts, ElementsAre("map.txt"));
    // "  Two  x>1" loses only its two leading blanks, and the inner spacing and "x>1" are handed
    // on untouched.
    EXPECT_THAT(chooser_.lines, ElementsAre("1:One", "2:Two  x>1", "3:Three"));
    EXPECT_THAT(sink_.log, ElementsAre("test three"));
}

TEST_F(ScriptRunnerTest, SelectWithoutCaseFailsAtItsLine) {
    script("start.txt", ".test a\n.SELECT\nOne\nTwo\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(traces_,
                ElementsAre("エラー（start.txt:2）: no .CASE after the choices of the SELECT"));
}

TEST_F(ScriptRunnerTest, ABranchWithoutEndselRunsOffTheFileAndSaysWhy) {
    chooser_.answers = {1};
    script("start.txt", ".SELECT\nOne\nTwo\n.CASE 1\n.test one\n.CASE 2\n.test two\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test one"));
    EXPECT_THAT(traces_, ElementsAre("エラー（start.txt:6）: no .CASE or .ENDSEL after this .CASE "
                                     "before the end of the file"));
}

TEST_F(ScriptRunnerTest, SelectInNovelModeReturnsToAdv) {
    chooser_.answers = {1};
    script("start.txt", ".mode NOVEL\n.SELECT\nOne\n.CASE 1\n.ENDSEL\n");
    ASSERT_TRUE(runOnce());
    // Sink modes are ScriptMode values as ints: 1 is Novel, 0 is Adv.
    EXPECT_THAT(sink_.modes, ElementsAre(1, 0));
    EXPECT_EQ(state_.scriptMode(), ScriptMode::Adv);
}

TEST_F(ScriptRunnerTest, CallRunsTheOtherFileAndReturns) {
    // "test c" and "test d" both follow their CALL lines, whether the called script was found or
    // not.
    script("start.txt", ".test a\n.CALL sub.txt\n.test c\n.CALL missing.txt\n.test d\n");
    script("sub.txt", ".test b1\n.CALL deeper.txt\n.EXIT\n.test never\n");
    script("deeper.txt", ".test b2\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test a", "test b1", "test b2", "test c", "test d"));
    // A CALL of a missing script goes on, and says what it missed.
    EXPECT_THAT(traces_,
                ElementsAre("start.txt:4: script \"script\\missing.txt\" not in any archive"));
    // Once every call has returned, the root keeps no child context.
    EXPECT_EQ(state_.root().child, nullptr);
}

TEST_F(ScriptRunnerTest, CallDepthIsBounded) {
    // A script that calls itself forever stops at the deepest chain and unwinds.
    script("start.txt", "?a = a + 1\n.CALL start.txt\n?b = b + 1\n");
    ASSERT_TRUE(runOnce());
    // The deepest context's CALL fails and that context goes on, so a and b each end at
    // kMaxScriptContexts.
    EXPECT_EQ(flag("a"), static_cast<int32_t>(kMaxScriptContexts));
    EXPECT_EQ(flag("b"), static_cast<int32_t>(kMaxScriptContexts));
    EXPECT_THAT(traces_, ElementsAre("CALLの入れ子が深すぎます（256段）",
                                     "エラー（start.txt:2）: CALL nested 256 deep"));
}

// LOAD replaces sub.txt within its own context, so "test never" of sub.txt is not run. The failing
// LOAD in other.txt ends that context and returns to start.txt.
TEST_F(ScriptRunnerTest, LoadReplacesTheFileAndAMissingOneEndsTheContext) {
    script("start.txt", ".CALL sub.txt\n.test back\n");
    script("sub.txt", ".LOAD other.txt\n.test never\n");
    script("other.txt", ".test other\n.LOAD missing.txt\n.test never\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("test other", "test back"));
    // The trace names the file and line that held the failing LOAD.
    EXPECT_THAT(
        traces_,
        ElementsAre("エラー（other.txt:2）: script \"script\\missing.txt\" not in any archive"));
}

TEST_F(ScriptRunnerTest, SavePointMovesAtMessagesPageBreaksJumpsAndCalls) {
    std::vector<uint32_t> seen;
    // This binding replaces the fixture's "test" command, so only seen records anything.
    runner_.commands().bind("test", [&](const TokenList&) {
        seen.push_back(state_.root().savePoint);
        return true;
    });
    script("start.txt",
           ".test\n"          // 0: nothing moved it yet
           "Hello\n"          // 1
           ".test\n"          // 2: message ended by this line: save point 2
           ".\n"              // 3: page break: the line after it, 4
           ".test\n"          // 4
           "...\n"            // 5: three dots: this line itself
           ".test\n"          // 6
           ".GOTO there\n"    // 7
           "#there\n"         // 8
           ".test\n"          // 9: after the label, 9
           ".CALL none.txt\n" // 10: the line after the CALL, 11
           ".test\n"          // 11
           ".mode novel\n"    // 12
           "Novel text\n"     // 13
           ".test\n");        // 14: novel mode leaves it
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(seen, ElementsAre(0u, 2u, 4u, 5u, 9u, 11u, 11u));
}

TEST_F(ScriptRunnerTest, RestoreResumesEveryContextAtItsRecord) {
    script("start.txt", ".test s0\n.CALL sub.txt\n.test s2\n.test s3\n");
    script("sub.txt", ".test u0\n.test u1\n.test u2\n");
    std::vector<std::string> savePoints;
    runner_.commands().bind("test", [&](const TokenList& args) {
        sink_.log.push_back(std::string(args.token(0)));
        const ScriptContext& root = state_.root();
        savePoints.push_back(std::to_string(root.savePoint) + "/" +
                             (root.child ? std::to_string(root.child->savePoint) : "-"));
        return true;
    });
    state_.setScriptMode(ScriptMode::Novel);
    state_.restore({{"start.txt", 2, 7, true}, {"sub.txt", 1, 0, false}});
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(sink_.log, ElementsAre("u1", "u2", "s2", "s3"));
    // Each restored context's save point is its restored line until something moves it.
    EXPECT_EQ(savePoints[0], "2/1");
    EXPECT_THAT(sink_.modes, ElementsAre(1)); // the saved display mode is applied again
    // Running the turn uses up the restore records.
    EXPECT_TRUE(state_.restoreRecords().empty());
}

TEST_F(ScriptRunnerTest, TheSaveSectionHoldsEveryContextAndReadsBackInAFreshRunner) {
    script("start.txt", ".date 4/1\n.chapter first\n.CALL sub.txt\n.test after\n");
    script("sub.txt", ".test u0\n.wait 0\n");
    RecordContainer saved;
    // Saving happens inside sub.txt, while both contexts are live.
    runner_.commands().bind("wait", [&](const TokenList&) { // saves here
        state_.record(saved);
        return true;
    });
    ASSERT_TRUE(runOnce());
    RecordContainer in = RecordContainer::forReading(saved.bytes());
    std::string name;
    uint32_t line = 0, count = 0;
    uint8_t mode = 9;
    ASSERT_TRUE(in.text("Name1", name));
    EXPECT_EQ(name, "sub.txt");
    ASSERT_TRUE(in.u32("Line0", line));
    EXPECT_EQ(line, 3u) << "the caller resumes after its CALL";
    ASSERT_TRUE(in.u32("StackCount", count));
    EXPECT_EQ(count, 2u);
    ASSERT_TRUE(in.u8("ScriptMode", mode));
    // Mode 0 is Adv, the default, since the script never changed the mode.
    EXPECT_EQ(mode, 0);

    sink_.log.clear();
    RecordContainer loading = RecordContainer::forReading(saved.bytes());
    // Reading the same bytes back also restores the chapter date and queues one restore record per
    // context.
    state_.record(loading);
    EXPECT_EQ(state_.chapterDate(), "4/1");
    ASSERT_EQ(state_.restoreRecords().size(), 2u);
    ASSERT_TRUE(runOnce());
    // The called script resumes at its save point (no message yet: its first line), then
    // the caller after its CALL.
    EXPECT_THAT(sink_.log, ElementsAre("test u0", "test after"));
}

// A hostile script section never builds more contexts than it names, and a display mode
// outside 0-4 is not taken.
TEST_F(ScriptRunnerTest, AHostileSaveSectionBuildsOnlyTheContextsItHolds) {
    struct Case {
        const char* what;
        int names;           // Name0 ... Name(names-1)
        int stackCountBytes; // 0: missing
        uint32_t stackCount;
        uint8_t mode;
        size_t records;
        ScriptMode modeAfter;
    };
    // Record counts in order: 1 name caps the count of 5 at 1; 2 names cap the huge count at 2; a
    // missing count builds none; a count stored as one byte builds none; a count of 1 below 3
    // names builds 1. Modes 5 and 255 fall outside 0-4, so Adv stays.
    const Case cases[] = {
        {"count above the names", 1, 4, 5, 1, 1, ScriptMode::Novel},
        {"huge count", 2, 4, 0xffffffffu, 4, 2, ScriptMode::Demo},
        {"count missing", 2, 0, 0, 2, 0, ScriptMode::Novel2},
        {"count one byte", 2, 1, 2, 5, 0, ScriptMode::Adv},
        {"count below the names", 3, 4, 1, 255, 1, ScriptMode::Adv},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case starts from Adv, so a mode that is not taken shows up as Adv.
        state_.setScriptMode(ScriptMode::Adv);
        RecordContainer section;
        uint8_t mode = c.mode;
        section.u8("ScriptMode", mode);
        for (int i = 0; i < c.names; ++i) {
            std::string name = "start.txt";
            section.text("Name" + std::to_string(i), name);
        }
        uint32_t count = c.stackCount;
        if (c.stackCountBytes == 4) section.u32("StackCount", count);
        uint8_t oneByte = 2;
        if (c.stackCountBytes == 1) section.u8("StackCount", oneByte);
        RecordContainer in = RecordContainer::forReading(section.bytes());
        state_.record(in);
        EXPECT_EQ(state_.restoreRecords().size(), c.records);
        EXPECT_EQ(state_.scriptMode(), c.modeAfter);
        // Every case, even one that builds no context, leaves a restart request.
        EXPECT_TRUE(state_.restartRequested());
    }
}

TEST_F(ScriptRunnerTest, OwnCommandsSetChapterTextsModeAndLocals) {
    script("start.txt", "?a = 5\n"
                        ".date 4/1\n"
                        ".chapter first words\n"
                        ".mode SysTem\n"
                        ".mode nonsense\n"
                        ".reset\n"
                        ".test end\n");
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(state_.chapterDate(), "4/1");
    EXPECT_EQ(state_.chapterName(), "first"); // arguments end at a space
    // "SysTem" is taken as System, so mode names ignore case.
    EXPECT_EQ(state_.scriptMode(), ScriptMode::System);
    // Only the valid mode reached the sink; "nonsense" changed nothing.
    EXPECT_THAT(sink_.modes, ElementsAre(3));
    // The reset command set the local a back to 0 after ".test end"'s earlier lines ran.
    EXPECT_EQ(flag("a"), 0);
    EXPECT_EQ(host_.titleRefreshes, 3); // prepare, date, chapter
    script("start.txt", ";\n");
    ASSERT_TRUE(runOnce()); // a fresh start clears the chapter texts
    EXPECT_EQ(state_.chapterName(), "");
}

// readMarks_ keeps no marks, so "A" is always unread.
TEST_F(ScriptRunnerTest, UnreadMessageEndsSkippingOnlyWhenReadOnlyIsSet) {
    script("start.txt", "A\n;\n");
    sink_.skip = true;
    preferences_.skipAll = true;
    ASSERT_TRUE(runOnce());
    // With skipAll set, skipping goes on through unread text.
    EXPECT_TRUE(sink_.skip);
    preferences_.skipAll = false;
    ASSERT_TRUE(runOnce());
    // With skipAll cleared, the unread message calls stopSkipping.
    EXPECT_FALSE(sink_.skip);
}

TEST_F(ScriptRunnerTest, AssignmentsEvaluateAndStoreGlobals) {
    script("start.txt",
           "?a = 2\n"
           "?b=a*3+1\n"
           "?g = 5/0\n"     // fails to evaluate; takes the value so far
           "?nothing = 1\n" // undefined: traced, the line still succeeds
           "?a\n"           // no "=": the line fails
           "? h == b - 1 \n");
    ASSERT_TRUE(runOnce());
    EXPECT_EQ(flag("b"), 7);
    // The failed 5/0 still stores 5, the value reached before the division.
    EXPECT_EQ(globalFromFile(0), 5);
    // h is the second global slot and gets 6, which is b minus 1 (7 - 1).
    EXPECT_EQ(globalFromFile(1), 6);
    // Evaluation failures and undefined names are traced with a plain prefix and their lines go
    // on. Only the assignment without "=" fails its line and gets the エラー prefix.
    EXPECT_THAT(traces_, ElementsAre("start.txt:3: 計算式『5/0』の判定に失敗: division by zero",
                                     "start.txt:4: 変数『nothing』は未定義",
                                     "エラー（start.txt:5）: assignment without \"=\""));
}

TEST_F(ScriptRunnerTest, EachErrorNamesItsLineAndWhatFailed) {
    // The lines after a first one that is fine, and what the trace says of them.
    struct Case {
        std::string lines;
        std::vector<std::string> traced;
    };
    const Case cases[] = {
        // A variable read in an expression: the expression is named too.
        {".IF 寄道 > 0\n.test then\n.test after",
         {"start.txt:2: 変数『寄道』は定義されていません（計算式『寄道 > 0』）"}},
        {"?a = 寄道", {"start.txt:2: 変数『寄道』は定義されていません"}},
        {".IF クリア回数 == 1\n.test then\n.test after",
         {"start.txt:2: 変数『クリア回数』は定義されていません（計算式『クリア回数 == 1』）",
          "start.txt:2: 計算式『クリア回数 == 1』の判定に失敗: a token where none can stand "
          "(the operators are ! & ( ) * + - / < >; a == b is written !(a-b))"}},
        {"?a = 1/(b-b)", {"start.txt:2: 計算式『1/(b-b)』の判定に失敗: division by zero"}},
        {"?a = " + std::string(100, 'v'),
         {"start.txt:2: 計算式『" + std::string(100, 'v') +
          "』の判定に失敗: an operand of 100 bytes or more"}},
        {"?寄道 = 1", {"start.txt:2: 変数『寄道』は未定義"}},
        // A line that fails keeps its own reason first, then what failed beneath it.
        {".IF 寄道",
         {"エラー（start.txt:2）: false IF has no statement to skip before the end of the "
          "file; 変数『寄道』は定義されていません"}},
        {".CALL none.txt", {"start.txt:2: script \"script\\none.txt\" not in any archive"}},
        {".LOAD none.txt",
         {"エラー（start.txt:2）: script \"script\\none.txt\" not in any archive"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lines);
        traces_.clear();
        // Scripts are stored in Shift JIS and the trace converts back to UTF-8, so Japanese names
        // round-trip into the expected text.
        script("start.txt", platform::utf8ToSjis(".test first\n" + c.lines + "\n"));
        ASSERT_TRUE(runOnce());
        EXPECT_EQ(traces_, c.traced);
    }
}

// declineQuietly lets a handler return false without an error being traced.
TEST_F(ScriptRunnerTest, ACommandThePlayerDeclinedFailsWithoutAnError) {
    // A voice switched off fails its line (as scripts expect) but is not traced as an error.
    bool declined = true;
    runner_.commands().bind("voice", [&](const TokenList&) {
        // The flag is read at run time, so the second turn's failure is reported normally.
        if (declined) runner_.commands().declineQuietly();
        return false;
    });
    script("start.txt", ".voice ro_001.ogg\n.test after\n");
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(traces_, IsEmpty());
    EXPECT_THAT(sink_.log, ElementsAre("test after"));
    declined = false;
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(traces_, ElementsAre("エラー（start.txt:1）: command \"voice\" failed"));
}

TEST_F(ScriptRunnerTest, HostileScriptsNeverCrash) {
    // The nesting is far deeper than any call stack could follow one brace at a time, and the line
    // is 10 MiB long.
    const std::string deep(200000, '{');
    const std::string longLine(10 * 1024 * 1024, 'x');
    // A statement name of 1000 bytes is rejected as too long, while 999 bytes passes that limit
    // and then fails as an unknown command.
    const std::string longKeyword = "." + std::string(1000, 'k') + " 1";
    const std::string okKeyword = "." + std::string(999, 'k');
    script("start.txt", ".IF 0\n" + deep + "\n.test skipped-to-end\n");
    script("long.txt", longLine + "\n" + longKeyword + "\n" + okKeyword + "\n?" +
                           std::string(300, 'n') + "=1\n\x82\n\x82");
    // With no CR in the file it is one single line, and the test command's first argument runs up
    // to the first space, giving "a\n.test".
    dir_.write("data/script/nocr.txt", ".test a\n.test b\n.test c"); // LF only: one line
    ASSERT_TRUE(runOnce());
    EXPECT_THAT(traces_, ElementsAre("エラー（start.txt:1）: false IF has no statement to skip "
                                     "before the end of the file"));

    traces_.clear();
    script("start.txt", ".CALL long.txt\n.CALL nocr.txt\n");
    ASSERT_TRUE(runOnce());
    // The 10 MiB text line is shown whole as one message.
    EXPECT_THAT(sink_.log, ElementsAre(longLine, "test a\n.test"));
    // The 300-byte variable name goes past the 251-byte limit. The lone 0x82 bytes at the end add
    // no trace line.
    EXPECT_THAT(traces_,
                ElementsAre("エラー（long.txt:2）: statement name of 1000 bytes or more",
                            "エラー（long.txt:3）: unknown command \"" + okKeyword.substr(1) + "\"",
                            "エラー（long.txt:4）: variable name of 251 bytes or more"));
}

} // namespace
} // namespace velmira::test
