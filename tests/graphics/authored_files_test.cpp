// The archive reader with an author's converter: loose files come out as the packing tool
// stores them, read in pieces or whole; members of archives as they are.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/authored_files.h"
#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "graphics/surface.h"
#include "resource/archive.h"
#include "resource/member_limits.h"
#include "support/game_fixture.h"

namespace velmira::test {
namespace {

// A UTF-8 script lying loose under script comes out in its Shift-JIS spelling, which gameText
// gives. A loose file under se comes out byte for byte even though it holds text. The archive
// member script\b.txt comes out unchanged even though it sits under script.
TEST(AuthoredFiles, LooseFilesAreReadConvertedAndArchiveMembersAsTheyAre) {
    TempGame game;
    const std::string utf8 = "一行目\n二行目\n";
    game.writeFile("data/script/a.txt", utf8);
    game.writeFile("data/se/a.ogg", utf8); // not a text: read as it stands
    game.addArchive("game.dat", 1, {{"script\\b.txt", bytes(utf8), 1}});
    Trace trace;
    AuthoredFiles authored;
    // The converter is handed to the index, which applies it to loose files only.
    ArchiveIndex index(game.dataFolder(), trace, &authored);
    index.mountAll();

    const std::string sjis = gameText("一行目\n二行目\n");
    ArchiveReader reader(index);
    ASSERT_TRUE(reader.open("script", "a.txt"));
    // size reports the converted length, not the length of the file on disk.
    EXPECT_EQ(reader.size(), sjis.size());
    // In pieces, and nothing past the end.
    std::string first(4, '\0'), rest(sjis.size() - 4, '\0');
    ASSERT_TRUE(reader.read(first.data(), 4));
    ASSERT_TRUE(reader.read(rest.data(), static_cast<uint32_t>(rest.size())));
    EXPECT_EQ(first + rest, sjis);
    char more = 0;
    // After the two reads the whole converted text has been delivered, so a further byte is
    // refused.
    EXPECT_FALSE(reader.read(&more, 1));

    std::string whole;
    ASSERT_TRUE(reader.open("se", "a.ogg") && reader.readAll(whole, kMaxTextMemberBytes));
    EXPECT_EQ(whole, utf8);
    ASSERT_TRUE(reader.open("script", "b.txt") && reader.readAll(whole, kMaxTextMemberBytes));
    EXPECT_EQ(whole, utf8);
}

TEST(AuthoredFiles, APictureTheDecoderRefusesIsConvertedAndABadTextIsNotRead) {
    TempGame game;
    // A 2 x 2 PNG with bit depth 16 and colour type 6 (RGBA). Each row is one filter byte plus 2
    // pixels of 8 bytes, 17 bytes in all, so rows[17] is the second row's filter byte.
    std::vector<uint8_t> rows(2 * (1 + 2 * 8), 0x80);
    rows[0] = rows[17] = 0; // no filter
    const std::vector<uint8_t> deep = makePng({2, 2, 16, 6}, zlibCompress(rows));
    game.writeFile("data/img/deep.png", {reinterpret_cast<const char*>(deep.data()), deep.size()});
    game.writeFile("data/script/bad.txt", "はい\ncafé\n");
    std::vector<std::string> lines;
    Trace trace;
    trace.setSink([&](std::string_view text) { lines.emplace_back(text); });
    AuthoredFiles authored;
    ArchiveIndex index(game.dataFolder(), trace, &authored);

    ArchiveReader reader(index);
    std::vector<uint8_t> png;
    // The decoder refuses this depth as authored, so it decodes only because the reader hands back
    // a converted PNG.
    ASSERT_TRUE(reader.open("img", "deep.png") && reader.readAll(png, kMaxPictureFileBytes));
    OwnedSurface picture;
    ASSERT_TRUE(decodePng(png.data(), png.size(), picture));
    EXPECT_EQ(picture.width(), 2);

    EXPECT_FALSE(reader.open("script", "bad.txt"));
    EXPECT_FALSE(reader.isOpen());
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_EQ(lines[0], "script\\bad.txt:2: column 4: U+00E9 has no Shift-JIS spelling");
}

} // namespace
} // namespace velmira::test
