// The history ring and the name position of the history screen.
#include "text/history.h"

#include <gtest/gtest.h>

#include <string>

#include "resource/record_container.h"

namespace velmira {
namespace {

// Appends i in decimal to the word, so numbered("v", 60) gives "v60", which the entries are
// checked against.
std::string numbered(const char* word, int i) {
    std::string s(word);
    s += std::to_string(i);
    return s;
}

TEST(History, KeepsTheLastMessagesWithTheVoiceThatCameJustBefore) {
    History log;
    log.clear();
    // Sixty-one adds leave head at 1, since only indices 0 to 59 can be read back.
    for (int i = 1; i <= 61; ++i) {
        // Every tenth message has a voice; the pending voice of message 31 is replaced
        // before the message comes.
        if (i % 10 == 0) log.setPendingVoice(numbered("v", i));
        // An empty pending voice replaces the one set before it, so message 31 gets no voice.
        if (i == 31) {
            log.setPendingVoice("dropped");
            log.setPendingVoice("");
        }
        log.add(numbered("name", i), numbered("text", i));
    }
    EXPECT_EQ(log.head(), 1);
    EXPECT_TRUE(log.pendingVoice().empty());

    // Index k counts back from head: k 1 is the newest message, 61, and k 59 is message 3.
    const auto expectEntry = [&](int32_t k, int message, const std::string& voice) {
        SCOPED_TRACE(k);
        History::Entry e;
        ASSERT_TRUE(log.get(k, e));
        EXPECT_EQ(e.name, numbered("name", message));
        EXPECT_EQ(e.text, numbered("text", message));
        EXPECT_EQ(e.voice, voice);
    };
    expectEntry(1, 61, "");    // the newest
    expectEntry(2, 60, "v60"); // the voice attached once ...
    expectEntry(3, 59, "");    // ... and never to a later message
    expectEntry(31, 31, "");
    expectEntry(41, 21, "");
    expectEntry(42, 20, "v20");
    expectEntry(59, 3, "");
    expectEntry(0, 2, ""); // the slot the next message overwrites

    // The entry starts filled so that a failed get can be seen to leave it unchanged.
    History::Entry untouched{"n", "t", "v"};
    EXPECT_FALSE(log.get(60, untouched));
    EXPECT_FALSE(log.get(-1, untouched));
    EXPECT_EQ(untouched.name, "n");
    EXPECT_EQ(untouched.voice, "v");

    // The mark takes the current head, 1. Clear then resets head, mark and pending voice and
    // blanks the entries.
    log.setMark();
    EXPECT_EQ(log.mark(), 1);
    log.setPendingVoice("x");
    log.clear();
    EXPECT_EQ(log.head(), 0);
    EXPECT_EQ(log.mark(), 0);
    EXPECT_TRUE(log.pendingVoice().empty());
    History::Entry e;
    ASSERT_TRUE(log.get(1, e));
    EXPECT_TRUE(e.name.empty() && e.text.empty() && e.voice.empty());
}

TEST(History, NameStartsHalfItsWidthLeftOfTheRowsNameCentre) {
    // Each byte moves the start 9 pixels left of 180: six bytes give 126, "abc" gives 153, and
    // 4096 bytes are not clamped.
    EXPECT_EQ(historyNameX(""), 180);
    EXPECT_EQ(historyNameX("\x96\xbc\x91\x4f\x83\x65"), 126); // three double-byte characters
    EXPECT_EQ(historyNameX("abc"), 153);
    EXPECT_EQ(historyNameX(std::string(4096, 'a')), 180 - 4096 * 9);
}

TEST(History, TheSaveSectionPutsEverySlotBackAndHeadAtTheMark) {
    History log;
    log.clear();
    // The mark is set after the 63rd add, when head is 3; two more adds leave head at 5.
    for (int i = 0; i < 65; ++i) {
        log.setPendingVoice(i % 2 ? numbered("v", i) : "");
        log.add(numbered("n", i), numbered("t", i));
        if (i == 62) log.setMark();
    }
    RecordContainer saved;
    log.record(saved);

    History loaded;
    loaded.clear();
    // Re-recording gives the saved bytes, so this stray entry must be overwritten by the read.
    loaded.add("gone", "gone");
    RecordContainer in = RecordContainer::forReading(saved.bytes());
    // Reading sets head to the saved mark, 3, rather than the saved head, 5.
    loaded.record(in);
    EXPECT_EQ(loaded.mark(), 3);
    EXPECT_EQ(loaded.head(), 3) << "what came after the resume point is shown again";
    RecordContainer again;
    loaded.record(again);
    EXPECT_EQ(again.bytes(), saved.bytes()) << "every slot is back where it was";

    // A mark outside 0-59 is not taken; the texts are.
    for (int32_t bad : {-1, 60, 0x7fffffff}) {
        RecordContainer hostile;
        hostile.i32("LastLogPos", bad);
        std::string text = "x";
        hostile.text("Text5", text);
        RecordContainer hostileIn = RecordContainer::forReading(hostile.bytes());
        loaded.record(hostileIn);
        EXPECT_EQ(loaded.mark(), 3) << bad;
        EXPECT_EQ(loaded.head(), 3) << bad;
        int xs = 0, names = 0;
        for (int32_t k = 0; k < History::kEntries; ++k) {
            History::Entry e;
            ASSERT_TRUE(loaded.get(k, e));
            xs += e.text == "x";
            names += !e.name.empty(); // a missing text reads empty
        }
        EXPECT_EQ(xs, 1);
        EXPECT_EQ(names, 0);
    }
}

} // namespace
} // namespace velmira
