// Pages of text as the player sees them, compared with reference frames: the bottom box
// with a speaker's name, colour, ruby, emphasis dots and the wait icon, and a page of the
// novel layout. Font rendering cannot be derived by hand, so the references were made
// once by this test and looked at; they depend on the IPA fonts (fonts-ipafont 00303-23)
// and FreeType of the machine the set-up script installs.
//
// VELMIRA_UPDATE_GOLDENS=1 writes the frames of this run as the new references (look at
// them before committing).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/engine.h"
#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "platform/headless/headless_platform.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"

namespace velmira {
namespace {

using test::bytes;
using test::gameText;
using test::TempGame;

// An RGBA picture: w x h of one colour, with an inner rectangle of another.
std::vector<uint8_t> framedPng(int w, int h, std::array<uint8_t, 4> outer,
                               std::array<uint8_t, 4> inner, int border) {
    std::vector<uint8_t> raw;
    for (int y = 0; y < h; ++y) {
        raw.push_back(0);
        for (int x = 0; x < w; ++x) {
            const bool in = x >= border && y >= border && x < w - border && y < h - border;
            const auto& c = in ? inner : outer;
            raw.insert(raw.end(), c.begin(), c.end());
        }
    }
    return test::makePng(test::Header{uint32_t(w), uint32_t(h)}, test::zlibCompress(raw));
}

// The wait icon: eight 24 x 24 cells, cell n a bar n * 3 pixels wide.
std::vector<uint8_t> promptPng() {
    std::vector<uint8_t> raw;
    for (int y = 0; y < 192; ++y) {
        raw.push_back(0);
        const int cell = y / 24, row = y % 24;
        for (int x = 0; x < 24; ++x) {
            const bool on = row >= 8 && row < 16 && x < 3 + cell * 3;
            raw.insert(raw.end(), {255, 220, 120, uint8_t(on ? 255 : 0)});
        }
    }
    return test::makePng(test::Header{24, 192}, test::zlibCompress(raw));
}

std::vector<uint8_t> readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

// Runs the game to the shots and compares each with its reference.
void expectFrames(const TempGame& game, std::string_view timelineText,
                  const std::vector<std::string>& shots) {
    test::HeadlessEngine run(game, test::timeline(timelineText, game.dir()), 20000);
    run.engine.run();

    const std::string goldens = std::string(VELMIRA_TEST_DATA_DIR) + "/goldens/";
    const bool update = std::getenv("VELMIRA_UPDATE_GOLDENS") != nullptr;
    for (const std::string& shot : shots) {
        SCOPED_TRACE(shot);
        const std::vector<uint8_t> png = readFile(game.dir() + shot);
        ASSERT_FALSE(png.empty()) << "the shot was not written";
        if (update) {
            std::filesystem::create_directories(goldens);
            std::ofstream(goldens + shot, std::ios::binary)
                .write(reinterpret_cast<const char*>(png.data()), std::streamsize(png.size()));
            continue;
        }
        const std::vector<uint8_t> goldenPng = readFile(goldens + shot);
        OwnedSurface frame, golden;
        ASSERT_TRUE(decodePng(png.data(), png.size(), frame));
        ASSERT_TRUE(decodePng(goldenPng.data(), goldenPng.size(), golden)) << "no reference";
        ASSERT_EQ(frame.width(), golden.width());
        ASSERT_EQ(frame.height(), golden.height());
        int32_t differing = 0;
        for (int32_t y = 0; y < frame.height(); ++y)
            differing += std::memcmp(frame.row(y), golden.row(y), size_t(frame.width()) * 3) != 0;
        EXPECT_EQ(differing, 0) << "rows differ from the reference";
    }
}

TEST(TextPages, BottomBoxAndNovelPagesLookAsTheirReferences) {
    TempGame game;
    test::addGame(game,
                  ".fade 0\n.img 0 SKYBLUE\n.wait 10\n"
                  "老人:この|灯台守(とうだいもり)の[仕事]は、{夜明けまで}灯りを守ること。/"
                  "二行目は、ゆっくり<と>進む。\n"
                  ".mode novel\n"
                  "夜は長い。波の音だけが、塔の壁を打っていた。行の終わりで折り返す文章は、"
                  "ここで右端を越える。\n\n"
                  "老人:まだ、起きておるか。\n"
                  ".wait 100000\n",
                  test::GameSetup()
                      .title("頁")
                      .config("[Define.Speaker]\n老人=1\n")
                      .member("img\\sys_box_normal.png",
                              framedPng(800, 200, {0, 0, 0, 0}, {20, 24, 60, 200}, 40))
                      .member("img\\sys_box_prompt.png", promptPng()));
    UserPreferences preferences;
    preferences.textColour = true; // the speaker's colour
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));

    expectFrames(game,
                 "3000 shot text_box.png\n3100 click 10 10\n"
                 "5000 click 10 10\n8000 shot text_novel.png\n",
                 {"text_box.png", "text_novel.png"});
}

// An 800 x 600 game whose one page waits with its icon until the end of any run.
bool addWaitingPageGame(const TempGame& game) {
    auto members = TempGame::config("[System.Info]\nTitle=頁\n[System.Setting]\nScreenWidth=800\n"
                                    "ScreenHeight=600\n");
    members.push_back(
        {"img\\sys_box_normal.png", framedPng(800, 200, {0, 0, 0, 0}, {20, 24, 60, 200}, 40), 1});
    members.push_back({"img\\sys_box_prompt.png", promptPng(), 1});
    members.push_back({"script\\start.txt",
                       bytes(gameText(".fade 0\n.img 0 SKYBLUE\n.wait 10\n老人:灯りを守る。\n"
                                      ".wait 100000\n")),
                       1});
    return game.addArchive("system.dat", 1, members);
}

TEST(TextPages, AnIconCellDrawnAloneIsTheFrameAWholeRedrawGives) {
    // While a page waits, a frame that differs from the last one only in the wait icon's
    // cell draws and presents the icon alone, over what lay under it. A mouse move at the
    // start of every cell makes each of those frames a whole redraw instead: the frames
    // must be the same, shown as often and at the same times.
    TempGame game;
    ASSERT_TRUE(addWaitingPageGame(game));

    std::string shots, movesAndShots;
    for (int cell = 24; cell < 40; ++cell) {
        const std::string shot =
            std::to_string(cell * 128 + 60) + " shot " + std::to_string(cell) + ".png\n";
        shots += shot;
        movesAndShots +=
            std::to_string(cell * 128) + " move " + std::to_string(1 + cell % 2) + " 1\n" + shot;
    }
    std::vector<std::vector<uint8_t>> frames[2];
    uint32_t presented[2] = {};
    for (int run = 0; run < 2; ++run) {
        const std::string folder = game.dir() + (run ? "moved/" : "still/");
        std::filesystem::create_directories(folder);
        test::HeadlessEngine engine(game, test::timeline(run ? movesAndShots : shots, folder),
                                    6000);
        engine.engine.run();
        presented[run] = engine.platform.window().framesPresented();
        for (int cell = 24; cell < 40; ++cell) {
            const std::vector<uint8_t> png = readFile(folder + std::to_string(cell) + ".png");
            OwnedSurface frame;
            ASSERT_TRUE(decodePng(png.data(), png.size(), frame)) << cell;
            frames[run].emplace_back(frame.pixels(), frame.pixels() + frame.byteCount());
        }
    }
    EXPECT_EQ(presented[0], presented[1]);
    for (size_t i = 0; i < frames[0].size(); ++i) {
        EXPECT_TRUE(frames[0][i] == frames[1][i]) << "cell " << 24 + i;
        if (i > 0) {
            EXPECT_FALSE(frames[0][i] == frames[0][i - 1]) << "no icon change";
        }
    }
}

TEST(TextPages, OverAMovingScenePagesLookAsTheirReferences) {
    // Over an animated scene a page draws again only where the animation drew and draws
    // now (the scene put back, the window's part over it), the new characters and the
    // wait icon. The references are frames composed and drawn whole: the picture wanders
    // through the box, under the text and the icon, then under a novel page that dims
    // the whole screen.
    TempGame game;
    test::addGame(
        game,
        ".fade 0\n.img 0 sea.img\n.wait 10\n老人:灯りを守る。夜明けまで。\n"
        ".mode novel\n夜は長い。波の音だけが、塔の壁を打っていた。\n.wait 100000\n",
        test::GameSetup()
            .title("頁")
            .member("img\\sys_box_normal.png",
                    framedPng(800, 200, {0, 0, 0, 0}, {20, 24, 60, 200}, 40))
            .member("img\\sys_box_prompt.png", promptPng())
            .member("img\\sky.png",
                    framedPng(800, 600, {40, 90, 160, 255}, {60, 120, 200, 255}, 100))
            .member("img\\beam.png",
                    framedPng(300, 150, {255, 230, 140, 90}, {255, 250, 200, 170}, 30))
            .member("anime\\sea.img", bytes(gameText("Type=movie\nBase=sky.png\nImg0=beam.png\n"
                                                     "x: 250\nsin.x: 20 200 0\ny: 300\n"
                                                     "sin.y: 27 250 250\ndraw: 0 x y\n"))));
    expectFrames(game,
                 "300 shot moving_typing.png\n1500 shot moving_box.png\n"
                 "2900 shot moving_icon.png\n3000 click 10 10\n"
                 "3400 shot moving_novel_typing.png\n5200 shot moving_novel.png\n",
                 {"moving_typing.png", "moving_box.png", "moving_icon.png",
                  "moving_novel_typing.png", "moving_novel.png"});
}

TEST(TextPages, TypingPresentsItsCharactersAndAWaitingPageOnlyTheIconsCell) {
    // Typing presents a frame only when a character appeared, not at every turn (the mouse
    // moves make turns of their own), and over the still scene only the new characters'
    // box after the page's first frame. Once the page is out, every frame until the end of
    // the run is the wait icon's next cell: 24 x 24 pixels reach the window, never the
    // whole 800 x 600 frame, and a cell is shown every 128 ms.
    TempGame game;
    ASSERT_TRUE(addWaitingPageGame(game));

    UserPreferences preferences;
    preferences.textSpeedUnread = 0; // the slowest
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
    std::string moves;
    for (int ms = 60; ms <= 500; ms += 8)
        moves += std::to_string(ms) + " move " + std::to_string(ms % 7) + " 3\n";
    test::HeadlessEngine engine(game, test::timeline(moves), 6000);
    const platform::FrameRecorder& window = engine.platform.window();
    uint32_t revealedAt = 0, framesBefore = 0, wholeBefore = 0, framesAtShown = 0;
    uint32_t wholeAtShown = 0;
    uint64_t pixelsBefore = 0, pixelsAtShown = 0;
    engine.events.onPage = [&](const PageEvent& page) {
        if (page.kind == PageEvent::Kind::Shown) {
            framesAtShown = window.framesPresented();
            wholeAtShown = window.wholeFramesPresented();
            pixelsAtShown = window.pixelsPresented();
        }
        if (page.kind != PageEvent::Kind::Revealed) return;
        revealedAt = engine.platform.clock().now();
        framesBefore = window.framesPresented();
        wholeBefore = window.wholeFramesPresented();
        pixelsBefore = window.pixelsPresented();
    };
    engine.engine.run();
    ASSERT_GT(revealedAt, 0u);
    ASSERT_GT(revealedAt, 500u) << "the moves must come while the page is typed";
    ASSERT_LT(revealedAt, 2000u);
    // 21 characters: the first frame and one a character at most, whatever the moves.
    EXPECT_LE(framesBefore - framesAtShown, 23u);
    // Only the first typing frame is whole; a character's frame is its glyph's box.
    const uint32_t wholeTyping = wholeBefore - wholeAtShown;
    EXPECT_EQ(wholeTyping, 1u);
    EXPECT_GE(framesBefore - framesAtShown, 6u);
    EXPECT_LE(pixelsBefore - pixelsAtShown - uint64_t{wholeTyping} * 800 * 600,
              uint64_t{framesBefore - framesAtShown - wholeTyping} * 32 * 32);
    // The first waiting frame is drawn whole (the box buttons may show), the others are
    // cells.
    const uint32_t whole = window.wholeFramesPresented() - wholeBefore;
    const uint32_t cells = window.framesPresented() - framesBefore - whole;
    EXPECT_LE(whole, 1u);
    EXPECT_EQ(window.pixelsPresented() - pixelsBefore,
              uint64_t{whole} * 800 * 600 + cells * 24 * 24);
    EXPECT_GE(cells, (6000 - revealedAt) / 128 - 2);
    EXPECT_LE(cells, (6000 - revealedAt) / 128 + 1);
}

} // namespace
} // namespace velmira
