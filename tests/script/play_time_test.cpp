#include "script/play_time.h"

#include <gtest/gtest.h>

#include "resource/record_container.h"

namespace velmira {
namespace {

TEST(PlayTime, EverySaveAndLoadDropsTheSecondsSinceTheLastWholeMinute) {
    PlayTime time;
    time.start(0xffff0000u); // the clock wraps while it counts
    EXPECT_EQ(time.minutes(0xffff0000u + 119999), 1u);

    RecordContainer first;
    time.record(first, 0xffff0000u + 119999); // 1 minute 59.999 s: 1 is kept
    EXPECT_EQ(time.minutes(0xffff0000u + 119999 + 59999), 1u);
    EXPECT_EQ(time.minutes(0xffff0000u + 119999 + 60000), 2u);

    // Loading counts from the load on, from the stored minutes; a value of another size
    // leaves the minutes as they are.
    RecordContainer stored;
    uint32_t minutes = 500;
    stored.u32("PlayTime", minutes);
    RecordContainer in = RecordContainer::forReading(stored.bytes());
    time.record(in, 1000);
    EXPECT_EQ(time.minutes(1000 + 59999), 500u);
    RecordContainer wrong;
    uint8_t one = 7;
    wrong.u8("PlayTime", one);
    RecordContainer wrongIn = RecordContainer::forReading(wrong.bytes());
    time.record(wrongIn, 1000 + 180000);
    EXPECT_EQ(time.minutes(1000 + 180000), 503u);
}

} // namespace
} // namespace velmira
