// Authors' texts made into what the engine reads: UTF-8 to Shift-JIS with CR LF, Shift-JIS
// kept byte for byte, and the place of a character that cannot be converted.
#include "resource/source_text.h"

#include <gtest/gtest.h>

namespace velmira {
namespace {

TEST(SourceText, ConvertsUtf8AndKeepsShiftJis) {
    // あい in Shift-JIS; the wave dash editors write becomes the one CP932 has.
    const std::string sjis = "\x82\xa0\x82\xa2";
    const struct {
        const char* what;
        std::string file;
        std::string game;
        bool fromUtf8, lineEndsMended;
    } cases[] = {
        {"Shift-JIS with CR LF", "*start\r\n" + sjis + "\r\n", "*start\r\n" + sjis + "\r\n", false,
         false},
        {"Shift-JIS with LF", sjis + "\n" + sjis, sjis + "\r\n" + sjis, false, true},
        {"ASCII with CR LF", "a\r\nb\r\n", "a\r\nb\r\n", false, false},
        {"ASCII with LF", "a\nb\n", "a\r\nb\r\n", false, true},
        {"UTF-8 with LF", "*start\n\xe3\x81\x82\xe3\x81\x84\n", "*start\r\n" + sjis + "\r\n", true,
         true},
        {"UTF-8 with mixed ends", "\xe3\x81\x82\r\n\n\r", "\x82\xa0\r\n\r\n\r", true, true},
        {"byte-order mark",
         "\xEF\xBB\xBF"
         "a\r\n",
         "a\r\n", true, false},
        {"wave dash", "\xe3\x80\x9c\r\n", "\x81\x60\r\n", true, false},
        {"empty", "", "", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SourceText text;
        ASSERT_TRUE(convertSourceText(c.file, text)) << text.problem();
        EXPECT_EQ(text.bytes, c.game);
        EXPECT_EQ(text.fromUtf8, c.fromUtf8);
        EXPECT_EQ(text.lineEndsMended, c.lineEndsMended);
    }
}

TEST(SourceText, NamesThePlaceAndTheCharacterThatCannotBeConverted) {
    const struct {
        const char* what;
        std::string file;
        uint32_t line, column;
        std::string problem;
    } cases[] = {
        {"accented letter", "ok\nab\xc3\xa9", 2, 3, "U+00E9 (\xc3\xa9) has no Shift-JIS spelling"},
        // Columns count characters, not bytes; CR LF is one line end.
        {"emoji after kana", "x\r\n\xe3\x81\x82\xe3\x81\x84\xf0\x9f\x98\x80", 2, 3,
         "U+1F600 (\xf0\x9f\x98\x80) has no Shift-JIS spelling"},
        {"not UTF-8 after a byte-order mark", "\xEF\xBB\xBFok\n\xff", 2, 1,
         "the byte 0xFF is not UTF-8"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        SourceText text;
        ASSERT_FALSE(convertSourceText(c.file, text));
        EXPECT_EQ(text.line, c.line);
        EXPECT_EQ(text.column, c.column);
        EXPECT_EQ(text.problem(), c.problem);
    }
}

TEST(SourceText, TextsAreScriptsConfigurationsMapsAndLayerDefinitions) {
    for (const char* name : {"script/start.txt", "CONFIG/SYSTEM.TXT", "anime/cat.img"})
        EXPECT_TRUE(isSourceTextName(name)) << name;
    for (const char* name : {"img/bg.png", "bgm/a.ogg", "readme", "txt"})
        EXPECT_FALSE(isSourceTextName(name)) << name;
}

} // namespace
} // namespace velmira
