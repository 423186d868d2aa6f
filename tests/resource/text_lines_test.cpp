#include "resource/text_lines.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/member_limits.h"
#include "support/address_space.h"
#include "temp_dir.h"

namespace velmira {
namespace {

std::vector<std::string> linesOf(const TextLines& lines) {
    std::vector<std::string> out;
    for (int i = 0; i < lines.count(); ++i)
        out.emplace_back(lines.view(i));
    return out;
}

TEST(TextLines, SplitsAtCarriageReturns) {
    struct Case {
        std::string text;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"a\r\n\r\nb", {"a", "", "b"}},
        {"a\nb", {"a\nb"}},                   // a lone line feed stays in its line
        {"a\rb\r\r\nc", {"a", "b", "", "c"}}, // a bare CR ends a line too
        {"a\r\n\nb", {"a", "\nb"}},           // only one line feed is skipped
        {"  \tx y \r\n\t z", {"x y ", "z"}},  // leading blanks go, inner and trailing stay
        {"a\r\n", {"a"}},                     // no empty last line after a final break
        {"a\r\n \t", {"a", ""}},              // blanks after the last break: one empty line
        {"\r\n", {""}},
        {"   ", {""}},
        {std::string("a\r\nb\0c\r\nd", 9), {"a", "b"}}, // the text ends at a NUL byte
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.text));
        TextLines lines;
        ASSERT_TRUE(lines.assign(c.text));
        EXPECT_EQ(linesOf(lines), c.lines);
    }
}

TEST(TextLines, LineAccessOutOfRangeAndEmptyText) {
    TextLines lines;
    EXPECT_FALSE(lines.assign(""));
    EXPECT_EQ(lines.count(), 0);
    ASSERT_TRUE(lines.assign("one\r\ntwo"));
    std::string out = "unchanged";
    EXPECT_FALSE(lines.line(2, out));
    EXPECT_FALSE(lines.line(-1, out));
    EXPECT_EQ(out, "unchanged");
    EXPECT_TRUE(lines.line(1, out));
    EXPECT_EQ(out, "two");
    EXPECT_EQ(lines.view(5), "");

    TextLines copy = lines; // copies do not point into the original
    lines.assign("other");
    EXPECT_EQ(copy.view(0), "one");
}

TEST(TextLines, LoadReadsThroughTheArchive) {
    test::TempDir dir;
    ASSERT_TRUE(writeArchiveFile(
        dir.path() + "a.dat", 1,
        {{"script\\start.txt", test::bytesOf("  a\r\nb"), 3}, {"script\\empty.txt", {}, 3}}));
    Trace trace;
    ArchiveIndex index(dir.path(), trace);
    ASSERT_TRUE(index.mountAll());
    TextLines lines;
    ASSERT_TRUE(lines.load(index, "script", "start.txt"));
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"a", "b"}));
    EXPECT_FALSE(lines.load(index, "script", "empty.txt"));
    EXPECT_EQ(lines.count(), 0);
    ASSERT_TRUE(lines.load(index, "script", "start.txt"));
    EXPECT_FALSE(lines.load(index, "script", "missing.txt"));
    EXPECT_EQ(lines.count(), 0);
}

// A loose text of `size` bytes that starts with `head` (the rest a hole of zeros, which
// costs no disk).
void writeSparse(const test::TempDir& dir, const std::string& relative, const std::string& head,
                 uint64_t size) {
    dir.write(relative, head);
    std::filesystem::resize_file(dir.path() + relative, size);
}

TEST(TextLines, LoadRefusesATextAboveTheLimitBeforeReadingIt) {
    test::TempDir dir;
    std::vector<std::string> traced;
    Trace trace;
    trace.setSink([&](std::string_view text) { traced.emplace_back(text); });
    ArchiveIndex index(dir.path(), trace);
    TextLines lines;
    // The text ends at the first NUL, so the hole adds nothing to the lines.
    writeSparse(dir, "script/limit.txt", "a\r\nb", kMaxTextMemberBytes);
    ASSERT_TRUE(lines.load(index, "script", "limit.txt"));
    EXPECT_EQ(linesOf(lines), (std::vector<std::string>{"a", "b"}));
    EXPECT_TRUE(traced.empty());
    for (const uint64_t size : {uint64_t{kMaxTextMemberBytes} + 1, uint64_t{3} << 30}) {
        SCOPED_TRACE(size);
        writeSparse(dir, "script/big.txt", "a\r\nb", size);
        EXPECT_FALSE(lines.load(index, "script", "big.txt"));
        EXPECT_EQ(lines.count(), 0);
        ASSERT_FALSE(traced.empty());
        EXPECT_NE(traced.back().find(kMemberTooLarge), std::string::npos);
        EXPECT_NE(traced.back().find("script\\big.txt"), std::string::npos);
    }
}

TEST(TextLines, AFailedAllocationIsAFailedLoad) {
    if (!test::kAddressSpaceLimitWorks) GTEST_SKIP() << "no address space limit under sanitizers";
    // The text itself, or its lines (8 bytes each, for a text of nothing but line breaks),
    // cannot be allocated within the headroom.
    struct Case {
        const char* name;
        std::string text;
        uint64_t headroom;
    } cases[] = {
        {"the text", std::string(8 << 20, 'a'), 4 << 20},
        {"the lines", std::string(2 << 20, '\r'), 8 << 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        dir.write("script/big.txt", c.text);
        const auto piece = [&] {
            std::string traced;
            Trace trace;
            trace.setSink([&](std::string_view text) { traced.assign(text); });
            ArchiveIndex index(dir.path(), trace);
            TextLines lines;
            if (lines.load(index, "script", "big.txt")) return 1;
            if (lines.count() != 0) return 2;
            if (traced.find(kMemberOutOfMemory) == std::string::npos) return 3;
            // What is left is enough for a small text.
            return lines.assign("x\r\ny") && lines.count() == 2 ? 0 : 4;
        };
        EXPECT_PIECE_WITHIN_HEADROOM(c.headroom, piece, dir.path());
    }
}

TEST(TokenList, SplitsAtSpacesAndTabs) {
    struct Case {
        std::string line;
        std::vector<std::string> tokens;
    };
    const Case cases[] = {
        {"wait 100 ", {"wait", "100", ""}},
        {"wait 100", {"wait", "100"}},
        {"  img\t\t0  bg.png", {"img", "0", "bg.png"}},
        {"a\t", {"a", ""}},
        {" ", {""}},
        {"", {}},
        {"\"quoted text\"", {"\"quoted", "text\""}}, // no quoting
        {"\x81\x40x y", {"\x81\x40x", "y"}},         // a full-width space is no separator
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::PrintToString(c.line));
        TokenList tokens;
        tokens.split("leftover from before");
        tokens.split(c.line);
        std::vector<std::string> got;
        for (int i = 0; i < tokens.count(); ++i)
            got.emplace_back(tokens.token(i));
        EXPECT_EQ(got, c.tokens);
        EXPECT_EQ(tokens.token(-1), "");
        EXPECT_EQ(tokens.token(tokens.count()), "");
    }
}

} // namespace
} // namespace velmira
