// The read-mark store: marking, committing and merging, "complete.log" read and written,
// and when the store writes it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "resource/save_folder.h"
#include "resource/trace.h"
#include "save/read_mark_store.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using Ranges = std::vector<LineRange>;

struct Store {
    test::TempGame dir;
    SaveFolder folder{dir.saveFolder()};
    Trace trace;
    ReadMarkStore store{folder, trace};

    std::string fileText() const {
        std::vector<uint8_t> bytes;
        if (!folder.read(ReadMarkStore::kFileName, bytes)) return "(none)";
        return {bytes.begin(), bytes.end()};
    }
    void writeFile(std::string_view text) const {
        ASSERT_TRUE(folder.write(ReadMarkStore::kFileName, {text.begin(), text.end()}));
    }
};

TEST(ReadMarkStore, LinesShownOneAfterAnotherBecomeOneRangeAtTheCommit) {
    Store s;
    s.store.selectScript("a.txt");
    // Shown for the first time, each line reports unread although it is now pending.
    for (int32_t line : {3, 7, 12})
        EXPECT_FALSE(s.store.checkAndMark(line)) << line;
    EXPECT_TRUE(s.store.currentRanges().empty());
    s.store.commit(); // a GOTO
    EXPECT_EQ(s.store.currentRanges(), (Ranges{{3, 12}}));
    EXPECT_TRUE(s.store.checkAndMark(7));
    EXPECT_TRUE(s.store.checkAndMark(12));
    EXPECT_FALSE(s.store.checkAndMark(13));
    EXPECT_FALSE(s.store.checkAndMark(2));
}

TEST(ReadMarkStore, RangesMergeWhenTheyShareALineAndStayApartWhenTheyOnlyTouch) {
    struct Case {
        Ranges marked;
        Ranges stored;
    };
    const Case cases[] = {
        {{{1, 5}, {6, 8}}, {{1, 5}, {6, 8}}},
        {{{1, 5}, {5, 8}}, {{1, 8}}},
        {{{10, 20}, {12, 14}}, {{10, 20}}},
        {{{30, 40}, {1, 2}, {35, 50}}, {{1, 2}, {30, 50}}},
    };
    for (const Case& c : cases) {
        Store s;
        s.store.selectScript("a.txt");
        for (const LineRange& r : c.marked) {
            s.store.checkAndMark(r.start);
            s.store.checkAndMark(r.end);
            s.store.commit();
        }
        EXPECT_EQ(s.store.currentRanges(), c.stored);
    }
}

TEST(ReadMarkStore, MergeDropsRangesNoLineCanHaveWithoutTakingANeighbour) {
    // Only a damaged file holds these: a start of 0 or less, an end before the start.
    Ranges ranges{{0, 9}, {3, 5}, {-4, -1}, {20, 10}, {7, 7}};
    mergeRanges(ranges);
    EXPECT_EQ(ranges, (Ranges{{3, 5}, {7, 7}}));
}

TEST(ReadMarkStore, SelectingAScriptKeepsTheMarksOfTheOneBefore) {
    Store s;
    s.store.selectScript("a.txt");
    s.store.checkAndMark(4);
    s.store.selectScript("b.txt"); // a CALL: the caller's pending lines are committed
    EXPECT_FALSE(s.store.checkAndMark(4));
    s.store.selectScript("a.txt"); // the return
    EXPECT_TRUE(s.store.checkAndMark(4));
    s.store.closeScript();
    EXPECT_EQ(s.store.currentScript(), "");
    EXPECT_EQ(s.store.records().at("a.txt"), (Ranges{{4, 4}}));
    EXPECT_EQ(s.store.records().at("b.txt"), (Ranges{{4, 4}}));
}

TEST(ReadMarkStore, TheFileHoldsRangesBeforeTheirNameWithCrEndingsAndAFinalZero) {
    Store s;
    s.store.selectScript("b.txt");
    for (int32_t line : {55, 60})
        s.store.checkAndMark(line);
    s.store.commit();
    s.store.selectScript("a.txt");
    for (int32_t line : {12, 40})
        s.store.checkAndMark(line);
    // Written while a.txt is still current: its pending lines are in the file, and it
    // stays current.
    ASSERT_TRUE(s.store.save());
    const std::string expected = std::string("\\12 40\ra.txt\r\\55 60\rb.txt\r") + '\0';
    EXPECT_EQ(s.fileText(), expected);
    EXPECT_EQ(s.store.currentScript(), "a.txt");

    // Read back into a new store, the same records, and the same bytes written again.
    ReadMarkStore again(s.folder, s.trace);
    EXPECT_EQ(again.load(), ReadMarkStore::LoadResult::Loaded);
    EXPECT_EQ(again.records(), (ReadMarkRecords{{"a.txt", {{12, 40}}}, {"b.txt", {{55, 60}}}}));
    EXPECT_EQ(formatReadMarks(again.records()),
              std::vector<uint8_t>(expected.begin(), expected.end()));
    again.selectScript("a.txt");
    EXPECT_TRUE(again.checkAndMark(30));
    EXPECT_FALSE(again.checkAndMark(41));
}

TEST(ReadMarkStore, ParsingAcceptsWhatAnyFileHolds) {
    using namespace std::string_literals;
    struct Case {
        std::string text;
        ReadMarkRecords records;
    };
    const Case cases[] = {
        // Names with no ranges before them make no record; blank lines are skipped.
        {"lone.txt\r\r\\1 2\rx.txt\r", {{"x.txt", {{1, 2}}}}},
        // CR LF endings and leading blanks as a text editor may leave them.
        {"\\3 4\r\n  \\5 6\r\ny.txt\r\n", {{"y.txt", {{3, 4}, {5, 6}}}}},
        // Missing numbers read as 0; numbers saturate; the text ends at a zero byte.
        {"\\\r\\7\r\\99999999999 -99999999999\rz.txt\r",
         {{"z.txt", {{0, 0}, {7, 0}, {INT32_MAX, INT32_MIN}}}}},
        {"\\1 2\rw.txt\0\\3 4\rv.txt\r"s, {{"w.txt", {{1, 2}}}}},
        // Ranges after the last name belong to no script.
        {"\\1 2\r", {}},
        // A name listed twice keeps the ranges of its last line.
        {"\\1 2\rq.txt\r\\8 9\rq.txt\r", {{"q.txt", {{8, 9}}}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseReadMarks(c.text), c.records);
    }
}

TEST(ReadMarkStore, AFileTooLargeToReadIsNeverReplaced) {
    Store s;
    EXPECT_EQ(s.store.load(), ReadMarkStore::LoadResult::Missing);
    const std::string large(ReadMarkStore::kMaxFileBytes + 1, '\r');
    s.writeFile(large);
    ReadMarkStore store(s.folder, s.trace);
    EXPECT_EQ(store.load(), ReadMarkStore::LoadResult::Unreadable);
    store.selectScript("a.txt");
    store.checkAndMark(1);
    EXPECT_FALSE(store.save());
    EXPECT_EQ(s.fileText().size(), large.size());
}

TEST(ReadMarkStore, WritesOnlyNewMarksAndAtMostOnceAnIntervalWhenDue) {
    Store s;
    s.store.selectScript("a.txt");
    EXPECT_TRUE(s.store.save());
    EXPECT_EQ(s.fileText(), "(none)") << "nothing read, nothing written";

    const uint32_t t0 = 0xFFFF0000u; // the clock wraps during the test
    s.store.checkAndMark(1);
    EXPECT_TRUE(s.store.saveIfDue(t0)); // the first new mark of the run goes out at once
    EXPECT_EQ(s.fileText(), std::string("\\1 1\ra.txt\r") + '\0');
    EXPECT_FALSE(s.store.hasUnwrittenMarks());

    s.store.checkAndMark(2);
    s.store.saveIfDue(t0 + ReadMarkStore::kWriteIntervalMs - 1);
    EXPECT_TRUE(s.store.hasUnwrittenMarks());
    s.store.saveIfDue(t0 + ReadMarkStore::kWriteIntervalMs);
    EXPECT_FALSE(s.store.hasUnwrittenMarks());
    EXPECT_EQ(s.fileText(), std::string("\\1 2\ra.txt\r") + '\0');

    // A line already read changes nothing, so nothing is due.
    s.store.commit();
    s.store.checkAndMark(2);
    EXPECT_FALSE(s.store.hasUnwrittenMarks());
}

} // namespace
} // namespace velmira
