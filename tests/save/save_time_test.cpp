/*
 * Checks that fileTimeOf and localTimeOfFileTime convert a LocalTime to a 64-bit count from
 * 1601/01/01 and back again. It also checks that dateLine formats a time, and that
 * platform::addMilliseconds carries over days, months and leap years.
 */
#include "save/save_time.h"

#include <gtest/gtest.h>

#include "platform/calendar.h"

namespace velmira {
namespace {

using platform::LocalTime;

TEST(SaveTime, FileTimeAndDateLineOfKnownDates) {
    struct Case {
        LocalTime time;
        uint64_t fileTime;
        const char* line;
    };
    const Case cases[] = {
        {{1601, 1, 1, 0, 0, 0, 0}, 0, "1601/01/01 00:00"},
        {{1970, 1, 1, 0, 0, 0, 0}, 116444736000000000, "1970/01/01 00:00"},
        {{2000, 3, 1, 0, 0, 0, 0}, 125963424000000000, "2000/03/01 00:00"},
        {{2024, 2, 29, 12, 34, 56, 789}, 133536836967890000, "2024/02/29 12:34"},
        {{9999, 12, 31, 23, 59, 59, 999}, 2650467743999990000, "9999/12/31 23:59"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(fileTimeOf(c.time), c.fileTime) << c.line;
        EXPECT_EQ(localTimeOfFileTime(c.fileTime), c.time) << c.line;
        // The line drops seconds and milliseconds, so 12:34:56.789 prints as 12:34.
        EXPECT_EQ(dateLine(c.time), c.line);
    }
    // Any time before 1601 gives 0, the same count as 1601/01/01 00:00.
    EXPECT_EQ(fileTimeOf({1600, 12, 31, 23, 59, 59, 999}), 0u) << "before 1601 is 0";
}

TEST(SaveTime, TheHeadlessCalendarCountsAcrossDaysMonthsAndLeapYears) {
    struct Case {
        LocalTime start;
        uint64_t ms;
        LocalTime expected;
    };
    const Case cases[] = {
        {{2024, 2, 28, 23, 59, 59, 999}, 1, {2024, 2, 29, 0, 0, 0, 0}},
        {{2023, 2, 28, 23, 59, 0, 0}, 60000, {2023, 3, 1, 0, 0, 0, 0}},
        {{1999, 12, 31, 23, 0, 0, 0}, 3600000, {2000, 1, 1, 0, 0, 0, 0}},
        {{2000, 1, 1, 0, 0, 0, 0}, uint64_t{366} * 86400000, {2001, 1, 1, 0, 0, 0, 0}},
        {{2000, 1, 1, 0, 0, 0, 0}, 4294967295u, {2000, 2, 19, 17, 2, 47, 295}},
    };
    // 4294967295 ms is the largest 32-bit count, which is 49 days 17:02:47.295. From January 1, 31
    // days reach February 1 and 18 more reach February 19.
    for (const Case& c : cases)
        EXPECT_EQ(platform::addMilliseconds(c.start, c.ms), c.expected) << c.ms;
}

} // namespace
} // namespace velmira
