#include "script/line_ranges.h"

#include <gtest/gtest.h>

namespace velmira {
namespace {

TEST(LineRanges, WhatIsWrittenReadsBackAsTheSameLines) {
    const struct {
        std::set<uint32_t> lines; // 0-based
        const char* text;
    } cases[] = {
        {{}, ""},
        {{0}, "1"},
        {{0, 1, 2, 3, 4, 6}, "1-5,7"},
        {{2, 4, 6}, "3,5,7"},
        {{9, 10, 19, 20, 21}, "10-11,20-22"},
        {{UINT32_MAX - 1}, "4294967295"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(formatLineRanges(c.lines), c.text);
        std::set<uint32_t> read;
        addLineRanges(c.text, read);
        EXPECT_EQ(read, c.lines) << c.text;
    }
}

TEST(LineRanges, ReadingSkipsWhatNoWriterMakes) {
    const struct {
        const char* text;
        std::set<uint32_t> lines;
    } cases[] = {
        {"0,2", {1}},          // there is no line 0
        {"5-3,1", {0}},        // a range that runs backwards
        {"1-99999999,2", {1}}, // more lines than a script holds
        {"x,,3,", {2}},        // not a number, empty ranges
        {"4294967297", {}},    // past the largest line number
    };
    for (const auto& c : cases) {
        std::set<uint32_t> read;
        addLineRanges(c.text, read);
        EXPECT_EQ(read, c.lines) << c.text;
    }
}

} // namespace
} // namespace velmira
