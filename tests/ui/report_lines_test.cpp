// The report's route block: what the headless program writes the explorer reads back,
// among the other lines of a run's output.
#include "ui/report_lines.h"

#include <gtest/gtest.h>

namespace velmira::report {
namespace {

TEST(ReportLines, RouteBlockReadsBackAsWritten) {
    Route written;
    written.taken = {2, 1};
    written.ending = ranOutEnding("choice shown: 1 はい, 2 灯り at レンズ");
    written.ms = 4100;
    written.failed = {"エラー（start.txt:14）: unknown command \"bgmm\""};
    written.offered = {1, 2};
    written.offeredTexts = {"1 はい", "2 灯り at レンズ"};
    written.ran = {{"start.txt", {0, 1, 2, 6}}, {"second chapter.txt", {3}}};
    const std::string block = formatRoute(written);
    EXPECT_EQ(block, "route [2,1]: choices used up at choice shown: 1 はい, 2 灯り at レンズ at "
                     "4100 ms\n"
                     "  failed エラー（start.txt:14）: unknown command \"bgmm\"\n"
                     "  offered 1,2\n"
                     "  choice 1 はい\n"
                     "  choice 2 灯り at レンズ\n"
                     "  ran 1-3,7 start.txt\n"
                     "  ran 4 second chapter.txt\n");

    Route read;
    ASSERT_TRUE(parseRoute("headless 0 ms: window created\n" + block + "trailing words", read));
    EXPECT_EQ(read.taken, written.taken);
    EXPECT_EQ(read.ending, written.ending);
    EXPECT_TRUE(routeRanOut(read.ending));
    EXPECT_EQ(read.ms, written.ms);
    EXPECT_EQ(read.failed, written.failed);
    EXPECT_EQ(read.offered, written.offered);
    EXPECT_EQ(read.offeredTexts, written.offeredTexts);
    EXPECT_EQ(read.ran, written.ran);
}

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
    ASSERT_TRUE(parseRoute("route []: quit at 1816 ms\n", quit));
    EXPECT_TRUE(quit.taken.empty());
    EXPECT_EQ(quit.ending, kRouteQuit);
    EXPECT_FALSE(routeRanOut(quit.ending));
    EXPECT_EQ(quit.ms, 1816u);
}

} // namespace
} // namespace velmira::report
