// The record container of save bodies: its byte layout, one routine that writes and reads,
// and how reading treats bytes it cannot trust.
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "resource/byte_order.h"
#include "resource/record_container.h"

namespace velmira {
namespace {

// An owner of saved state as the engine's owners are written: one routine for both modes.
struct Owner {
    std::string name;
    uint32_t line = 0;
    int32_t caseId = 0;
    uint8_t enabled = 0;
    std::string memo;

    void record(RecordContainer& c) {
        c.text("Name", name);
        c.u32("Line", line);
        c.i32("CaseID", caseId);
        c.u8("CaseEnable", enabled);
        c.section("Inner", [this](RecordContainer& inner) { inner.text("Memo", memo); });
    }
};

// One entry as bytes: name length, name, value size, value.
std::vector<uint8_t> entry(std::string_view name, std::vector<uint8_t> value) {
    std::vector<uint8_t> out;
    appendLe32(out, static_cast<uint32_t>(name.size()));
    out.insert(out.end(), name.begin(), name.end());
    appendLe32(out, static_cast<uint32_t>(value.size()));
    out.insert(out.end(), value.begin(), value.end());
    return out;
}

std::vector<uint8_t> operator+(std::vector<uint8_t> a, const std::vector<uint8_t>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

TEST(RecordContainer, OneRoutineWritesTheLayoutAndReadsItBack) {
    Owner saved{"start.txt", 41, -2, 1, "灯"};
    RecordContainer out;
    saved.record(out);
    const std::vector<uint8_t> expected =
        entry("Name", {'s', 't', 'a', 'r', 't', '.', 't', 'x', 't', 0}) +
        entry("Line", {41, 0, 0, 0}) + entry("CaseID", {0xFE, 0xFF, 0xFF, 0xFF}) +
        entry("CaseEnable", {1}) + entry("Inner", entry("Memo", {0xE7, 0x81, 0xAF, 0}));
    EXPECT_EQ(out.bytes(), expected);

    Owner loaded;
    RecordContainer in = RecordContainer::forReading(out.bytes());
    loaded.record(in);
    EXPECT_EQ(loaded.name, saved.name);
    EXPECT_EQ(loaded.line, 41u);
    EXPECT_EQ(loaded.caseId, -2);
    EXPECT_EQ(loaded.enabled, 1);
    EXPECT_EQ(loaded.memo, saved.memo);
}

TEST(RecordContainer, ReadingKeepsWhatIsMissingOrOfAnotherSize) {
    // Line stored in 2 bytes, CaseEnable missing, the text cut at its first zero byte, the
    // inner section missing.
    RecordContainer in = RecordContainer::forReading(
        entry("Name", {'a', 0, 'b', 0}) + entry("Line", {7, 0}) + entry("CaseID", {5, 0, 0, 0}));
    Owner owner{"old", 99, 0, 1, "old memo"};
    owner.record(in);
    EXPECT_EQ(owner.name, "a");
    EXPECT_EQ(owner.line, 99u);
    EXPECT_EQ(owner.caseId, 5);
    EXPECT_EQ(owner.enabled, 1);
    EXPECT_EQ(owner.memo, ""); // a missing text reads as empty

    RecordContainer inner;
    EXPECT_FALSE(in.nested("Inner", inner));
    EXPECT_TRUE(inner.reading());
    EXPECT_EQ(inner.indexedNames(), 0u);
    // A text without its zero byte is taken whole.
    std::string text;
    EXPECT_TRUE(RecordContainer::forReading(entry("T", {'x', 'y'})).text("T", text));
    EXPECT_EQ(text, "xy");
}

TEST(RecordContainer, IndexingStopsWhereTheBytesCannotBeTrusted) {
    const std::vector<uint8_t> good = entry("A", {1}) + entry("B", {2});
    std::vector<uint8_t> longName;
    appendLe32(longName, RecordContainer::kMaxNameBytes + 1);
    std::vector<uint8_t> valuePastEnd = entry("C", {3, 3, 3, 3});
    valuePastEnd.pop_back();
    std::vector<uint8_t> hugeSize;
    appendLe32(hugeSize, 1);
    hugeSize.push_back('D');
    appendLe32(hugeSize, 0xFFFFFFFFu);
    const std::vector<uint8_t> maxName =
        entry(std::string(RecordContainer::kMaxNameBytes, 'n'), {4});
    // Entries of names of their own, past the most a container indexes.
    std::vector<uint8_t> countless = good;
    for (size_t i = 0; i < RecordContainer::kMaxEntries; ++i) {
        const std::vector<uint8_t> more = entry("n" + std::to_string(i), {});
        countless.insert(countless.end(), more.begin(), more.end());
    }

    struct Case {
        const char* what;
        std::vector<uint8_t> bytes;
        size_t names;
    };
    const Case cases[] = {
        {"empty", {}, 0},
        {"two entries", good, 2},
        {"three bytes left", good + std::vector<uint8_t>{1, 0, 0}, 2},
        {"a name over the limit", good + longName + entry("E", {5}), 2},
        {"a name of the limit", good + maxName, 3},
        {"a value past the end", good + valuePastEnd, 2},
        {"a size past every end", good + hugeSize, 2},
        {"a name past the end", good + std::vector<uint8_t>{9, 0, 0, 0, 'x'}, 2},
        {"more entries than are indexed", countless, RecordContainer::kMaxEntries},
    };
    for (const Case& c : cases) {
        RecordContainer in = RecordContainer::forReading(c.bytes);
        EXPECT_EQ(in.indexedNames(), c.names) << c.what;
        uint8_t b = 0;
        EXPECT_EQ(in.u8("B", b), c.names >= 2) << c.what;
    }
}

} // namespace
} // namespace velmira
