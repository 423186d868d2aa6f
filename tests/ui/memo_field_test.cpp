// The memo field's model: what typing, composing and the editing keys leave in a field of
// Shift-JIS text with a byte limit.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/encoding.h"
#include "ui/memo_edit.h"
#include "ui/memo_field.h"

namespace velmira {
namespace {

using platform::sjisToUtf8;
using platform::utf8ToSjis;

// Concatenates n copies of s, so repeat("灯", 150) is 150 characters and 300 Shift-JIS bytes once
// converted; n of zero or less gives an empty string.
std::string repeat(std::string_view s, int n) {
    std::string out;
    for (int i = 0; i < n; ++i)
        out += s;
    return out;
}

// One editing action replayed on a field; only Type reads text, and the other operations leave it
// empty.
struct Step {
    enum Op { Type, Backspace, Erase, Left, Right, Home, End } op;
    std::string text = {};
};

TEST(MemoField, EditingKeepsWholeCharactersWithinTheLimit) {
    constexpr size_t kMax = MemoEdit::kMaxBytes;
    struct Case {
        const char* name;
        std::string memo; // UTF-8
        std::vector<Step> steps;
        std::string want; // UTF-8
    };
    // The cases count each kanji as two Shift-JIS bytes against a 256-byte limit. 150 copies of 灯
    // make 300 bytes, and 128 are kept. "a" plus 127 copies of 灯 is 255 bytes, so 台 would reach
    // 257 and goes, along with the x after it.
    const Case cases[] = {
        {"typed text lands at the caret",
         "AB",
         {{Step::Home}, {Step::Right}, {Step::Type, "x"}},
         "AxB"},
        {"Backspace takes both bytes of a double-byte character",
         "灯台",
         {{Step::Backspace}},
         "灯"},
        {"Delete takes the character after the caret", "灯台", {{Step::Home}, {Step::Erase}}, "台"},
        {"the arrows step over double-byte characters",
         "a灯b",
         {{Step::Left}, {Step::Left}, {Step::Type, "-"}, {Step::End}, {Step::Type, "!"}},
         "a-灯b!"},
        {"a 300-byte Japanese paste is cut at 256",
         "",
         {{Step::Type, repeat("灯", 150)}},
         repeat("灯", 128)},
        {"a double-byte character that would pass the limit goes with all after it",
         "a" + repeat("灯", 127),
         {{Step::Type, "台x"}},
         "a" + repeat("灯", 127)},
        {"a memo over the limit is cut on a boundary",
         "a" + repeat("灯", 200),
         {},
         "a" + repeat("灯", 127)},
        {"characters Shift-JIS cannot hold are dropped", "", {{Step::Type, "a😀b한c"}}, "abc"},
        {"bytes that are not UTF-8 are dropped", "", {{Step::Type, "a\xff\xc3(b\xe3\x81"}}, "a(b"},
        {"control characters are dropped", "", {{Step::Type, "a\tb\nc\x7f\x1b"}}, "abc"},
        {"Backspace at the start and Delete at the end do nothing",
         "灯",
         {{Step::Erase}, {Step::Home}, {Step::Backspace}},
         "灯"},
    };
    // Each case starts a fresh field with its caret at the end, since Backspace on 灯台 takes 台. A
    // memo over the limit is already cut here, as the case with no steps shows.
    for (const Case& c : cases) {
        MemoField field(utf8ToSjis(c.memo), kMax);
        for (const Step& s : c.steps) {
            switch (s.op) {
            case Step::Type:
                field.type(s.text);
                break;
            case Step::Backspace:
                field.backspace();
                break;
            case Step::Erase:
                field.erase();
                break;
            case Step::Left:
                field.left();
                break;
            case Step::Right:
                field.right();
                break;
            case Step::Home:
                field.home();
                break;
            case Step::End:
                field.end();
                break;
            }
        }
        // Comparing in UTF-8 keeps the expectations readable; the second check holds the byte
        // limit whatever text resulted.
        EXPECT_EQ(sjisToUtf8(field.text()), c.want) << c.name;
        EXPECT_LE(field.text().size(), kMax) << c.name;
    }
}

TEST(MemoField, ComposedTextShowsAtTheCaretUntilTheCommitReplacesIt) {
    MemoField field(utf8ToSjis("記録"), MemoEdit::kMaxBytes);
    field.home();
    // The composition is shown at the caret but kept out of text(). Its four kana are 8 bytes, and
    // the caret after the second one sits 4 bytes in.
    field.compose("とうだい", 2);
    ASSERT_TRUE(field.composing());
    const MemoField::Shown shown = field.shown();
    EXPECT_EQ(sjisToUtf8(shown.text), "とうだい記録");
    EXPECT_EQ(shown.composedBegin, 0u);
    EXPECT_EQ(shown.composedEnd, 8u);
    EXPECT_EQ(shown.caret, 4u) << "after two composed characters";
    EXPECT_EQ(sjisToUtf8(field.text()), "記録") << "nothing is committed yet";

    // Typing while composing commits in place of the composed text, leaving the caret after 灯台の, 6
    // bytes in.
    field.type("灯台の");
    EXPECT_FALSE(field.composing());
    EXPECT_EQ(sjisToUtf8(field.shown().text), "灯台の記録");
    EXPECT_EQ(field.caret(), 6u);

    // Composing that ends without a commit leaves the text as it was.
    field.compose("き", 1);
    // An empty composition ends composing without a commit, so the shown text falls back to the
    // committed text.
    field.compose("", 0);
    EXPECT_EQ(sjisToUtf8(field.shown().text), "灯台の記録");
}

TEST(MemoField, ACaretPlacedInsideACharacterGoesToItsStart) {
    MemoField field(utf8ToSjis("a灯b"), MemoEdit::kMaxBytes);
    // In a灯b, a is at byte 0, 灯 at 1 and 2, and b at 3. Offset 2 moves back to 1, and 99, past the
    // end, stops at the length 4.
    field.placeCaret(2); // the trail byte of 灯
    EXPECT_EQ(field.caret(), 1u);
    field.placeCaret(99);
    EXPECT_EQ(field.caret(), 4u);
}

} // namespace
} // namespace velmira
