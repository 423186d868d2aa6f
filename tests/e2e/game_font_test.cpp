// A game's own fonts ([Define.Font]) played by the velmira program: each of the engine's
// three faces named there draws its part of a page in the game's font instead of IPA's.
// The font is one the test builds: every character a solid block.
#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "support/game_fixture.h"
#include "support/run_command.h"
#include "support/truetype_font.h"

namespace velmira::test {
namespace {

// The speaker's name is drawn in ＭＳ ゴシック, the kana of the mixed font in ＭＳ Ｐ明朝 and
// the kanji in ＭＳ Ｐゴシック.
constexpr char kStart[] = "太郎:あい漢字\n.wait 100\n";

std::vector<uint8_t> blockFont() {
    TrueTypeFace face;
    face.glyphs.push_back({1024, {rectangle(64, -100, 960, 800)}});
    for (char32_t c : std::u32string(U"太郎あい漢字"))
        face.characters[c] = 1;
    return buildTrueType(face);
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The frame a run shows 1.5 s into the page, as PNG bytes (empty when there is no shot).
std::vector<uint8_t> pageShot(const std::string& fontSection) {
    TempGame game;
    auto members = TempGame::config("[System.Info]\nTitle=字形\n[.Setting]\nScreenWidth=800\n"
                                    "ScreenHeight=600\n" +
                                    fontSection);
    members.push_back({"script\\start.txt", bytes(gameText(kStart)), 1});
    members.push_back({"font\\block.ttf", blockFont(), 1});
    EXPECT_TRUE(game.addArchive("system.dat", 1, members));
    game.writeFile("timeline.txt", "1500 shot page.png\n");
    const ProgramRun run = runProgram({VELMIRA_BINARY_PATH, "--headless", "--max-ms", "2000",
                                       "--timeline", game.dir() + "timeline.txt", game.dir()});
    EXPECT_EQ(run.status, 0) << run.errors;
    return readFile(game.dir() + "page.png");
}

TEST(GameFonts, EachFaceNamedInTheFontSectionDrawsInTheGamesFont) {
    const std::vector<uint8_t> ipa = pageShot("");
    ASSERT_FALSE(ipa.empty());
    struct Case {
        const char* name;
        std::string section;
        bool changed;
    } cases[] = {
        {"ＭＳ ゴシック", "[Define.Font]\nＭＳ ゴシック=block.ttf\n", true},
        {"ＭＳ Ｐゴシック", "[Define.Font]\nＭＳ Ｐゴシック = block.ttf\n", true},
        {"ＭＳ Ｐ明朝", "[Define.Font]\nＭＳ Ｐ明朝\t=block.ttf\n", true},
        {"all three",
         "[Define.Font]\nＭＳ ゴシック=block.ttf\nＭＳ Ｐゴシック=block.ttf\n"
         "ＭＳ Ｐ明朝=block.ttf\n",
         true},
        {"no face of the engine's", "[Define.Font]\nＭＳ=block.ttf\nArial=block.ttf\n", false},
        {"a missing file", "[Define.Font]\nＭＳ ゴシック=none.ttf\n", false},
        {"a path outside the game", "[Define.Font]\nＭＳ ゴシック=/usr/share/fonts/x.ttf\n", false},
    };
    std::vector<std::vector<uint8_t>> faces;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<uint8_t> shot = pageShot(c.section);
        ASSERT_FALSE(shot.empty());
        EXPECT_EQ(shot != ipa, c.changed);
        faces.push_back(shot);
    }
    // Each face drew a different part of the page.
    EXPECT_NE(faces[0], faces[1]);
    EXPECT_NE(faces[0], faces[2]);
    EXPECT_NE(faces[1], faces[2]);
    EXPECT_NE(faces[3], faces[0]);
}

} // namespace
} // namespace velmira::test
