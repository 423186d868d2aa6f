// The report's route block: what the headless program writes the explorer reads back,
// among the other lines of a run's output.
#include "ui/report_lines.h"

#include <gtest/gtest.h>

namespace velmira::report {
namespace {

// Writes one route and reads it back. ran holds zero-based line indices per script, which print
// one-based with runs merged, so {0, 1, 2, 6} becomes "1-3,7". The state and its place share one
// line.
TEST(ReportLines, RouteBlockReadsBackAsWritten) {
    Route written;
    written.taken = {2, 1};
    written.ending = ranOutEnding("choice shown: 1 はい, 2 灯り at レンズ");
    written.ms = 4100;
    written.failed = {"エラー（start.txt:14）: unknown command \"bgmm\""};
    written.offered = {1, 2};
    written.offeredTexts = {"1 はい", "2 灯り at レンズ"};
    written.ran = {{"start.txt", {0, 1, 2, 6}}, {"second chapter.txt", {3}}};
    written.state = "5f0e00000000000000000000000000c2";
    written.statePlace = "tower.txt:64";
    const std::string block = formatRoute(written);
    EXPECT_EQ(block, "route [2,1]: choices used up at choice shown: 1 はい, 2 灯り at レンズ at "
                     "4100 ms\n"
                     "  failed エラー（start.txt:14）: unknown command \"bgmm\"\n"
                     "  offered 1,2\n"
                     "  choice 1 はい\n"
                     "  choice 2 灯り at レンズ\n"
                     "  ran 1-3,7 start.txt\n"
                     "  ran 4 second chapter.txt\n"
                     "  state 5f0e00000000000000000000000000c2 at tower.txt:64\n");

    Route read;
    // The block is found among other output, so the headless line before it and the unterminated
    // words after it are passed over.
    ASSERT_TRUE(parseRoute("headless 0 ms: window created\n" + block + "trailing words", read));
    EXPECT_EQ(read.taken, written.taken);
    EXPECT_EQ(read.ending, written.ending);
    // ranOutEnding gives the "choices used up" ending, which routeRanOut still recognizes after
    // the round trip.
    EXPECT_TRUE(routeRanOut(read.ending));
    EXPECT_EQ(read.ms, written.ms);
    EXPECT_EQ(read.failed, written.failed);
    EXPECT_EQ(read.offered, written.offered);
    EXPECT_EQ(read.offeredTexts, written.offeredTexts);
    EXPECT_EQ(read.ran, written.ran);
    EXPECT_EQ(read.state, written.state);
    EXPECT_EQ(read.statePlace, written.statePlace);
}

TEST(ReportLines, AFailingLineIsATraceLineThatNamesAScriptLine) {
    const struct {
        const char* trace;
        bool failing;
    } cases[] = {
        {"エラー（start.txt:14）: unknown command \"bgmm\"", true},
        {"start.txt:7: 変数『寄道』は定義されていません（計算式『寄道 + 1』）", true},
        {"second chapter.txt:2: choice menu cannot be clicked: picture \"img\\sys.png\" not in "
         "any archive",
         true},
        {"the settings dialog: this platform shows no dialogs", false},
        {"picture \"img\\bg.png\" not in any archive", false}, // no place
        {"start.txt:0: line 0 names no line", false},
        {"start.txt:: no number", false},
        {"start.txt:12 no colon after the number", false},
        {"a b.txt: 3: a blank before the colon", false},
        {":5: no name", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(isErrorLine(c.trace), c.failing) << c.trace;
}

// A route needs its whole header line, "route [choices]: ending at N ms". Detail lines alone, a
// missing "]: " or a missing time give no route.
TEST(ReportLines, OutputWithoutARouteLineIsNoRoute) {
    const char* outputs[] = {
        "", "  failed something\n  offered 1,2\n",
        "route [1: quit at 10 ms\n", // no "]: "
        "route [1]: quit\n",         // no time
    };
    for (const char* out : outputs) {
        Route route;
        EXPECT_FALSE(parseRoute(out, route)) << out;
    }
    Route quit;
    // Empty brackets give a route with no choices taken, and a quit ending does not count as
    // running out.
    ASSERT_TRUE(parseRoute("route []: quit at 1816 ms\n", quit));
    EXPECT_TRUE(quit.taken.empty());
    EXPECT_EQ(quit.ending, kRouteQuit);
    EXPECT_FALSE(routeRanOut(quit.ending));
    EXPECT_EQ(quit.ms, 1816u);
}

} // namespace
} // namespace velmira::report
