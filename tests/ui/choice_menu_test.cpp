// The choice menu on the whole engine, headless: small games whose start script holds a
// SELECT block, timelines of clicks, keys and the pad, observed through the menus the engine
// reports (choices offered, the number taken), the pages that follow and the frames shown.
// The map file's reading is tested on its own.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/reference_shots.h"
#include "text/message_window.h"
#include "ui/choice_map.h"
#include "ui/choice_menu.h"

namespace velmira {
namespace {

using test::bytes;
using test::TempGame;
using Offered = test::RecordedChoice::Offered;
using Kind = PageEvent::Kind;

constexpr test::Rgba kItemNormal{0, 0, 128, 255}, kItemHover{0, 128, 0, 255},
    kItemPressed{128, 0, 0, 255};
constexpr test::Rgba kIconNormal{200, 200, 0, 255}, kIconDisabled{90, 90, 90, 255},
    kHover{255, 0, 255, 255};

// The text choices' button: 600 x 64 frames, normal, hover, pressed, each of one colour.
std::vector<uint8_t> itemPng() {
    return test::rgbaPng(600, 192, [](int, int y) {
        return y < 64 ? kItemNormal : y < 128 ? kItemHover : kItemPressed;
    });
}

// A map icon of 40 x 40 in four frames: normal, hover, pressed, disabled.
std::vector<uint8_t> iconPng() {
    return test::rgbaPng(40, 160, [](int, int y) {
        return y < 120 ? test::Rgba{kIconNormal[0], kIconNormal[1], uint8_t(y / 40 * 60), 255}
                       : kIconDisabled;
    });
}

// The map used by the map tests: one icon, three places (two with a hover picture).
constexpr char kMapFile[] = "; the test map\n"
                            "ICON:star 4 icon.png\n"
                            "PLACE:north 100 100 hover.png 300 40\n"
                            "PLACE:south 100 300 hover.png 300 40\n"
                            "PLACE:east 500 300\n";

test::GameSetup choiceGame() {
    return test::GameSetup()
        .title("選択")
        .member("img\\sys_select_item.png", itemPng())
        .member("img\\icon.png", iconPng())
        .member("img\\hover.png", test::rgbaPng(20, 20, [](int, int) { return kHover; }))
        .member("map\\test.txt", bytes(test::gameText(kMapFile)));
}

void savePreferences(const TempGame& game, const UserPreferences& preferences) {
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

struct ChoiceRun : test::HeadlessEngine {
    const std::vector<test::RecordedChoice>& choices = events.choices;

    ChoiceRun(const TempGame& game, std::string_view timelineText, uint32_t maxMs = 5000)
        : HeadlessEngine(game, test::timeline(timelineText, game.dir()), maxMs) {}
    ChoiceRun& run() {
        engine.run();
        return *this;
    }

    // How the page with this text ended (empty when it was never shown).
    std::vector<Kind> page(std::string_view text) const {
        std::vector<Kind> out;
        bool inside = false;
        for (const test::RecordedPage& p : events.pages) {
            if (p.kind == Kind::Shown) inside = p.text == text;
            if (inside && p.kind != Kind::Shown && p.kind != Kind::Revealed) out.push_back(p.kind);
        }
        return out;
    }
    bool shown(std::string_view text) const {
        return std::any_of(events.pages.begin(), events.pages.end(),
                           [&](const auto& p) { return p.kind == Kind::Shown && p.text == text; });
    }
};

test::Rgba pixel(const OwnedSurface& frame, int x, int y) {
    const uint8_t* p = frame.row(y) + size_t(x) * 3;
    return {p[0], p[1], p[2], 255};
}

// The centre of text choice row k on the screen.
std::string rowPoint(int k) {
    return std::to_string(400) + " " + std::to_string(160 + 70 * k + 32);
}

TEST(ChoiceMenu, HiddenLinesKeepTheirNumbersAndAClickTakesTheChoice) {
    // The second line is hidden when its condition is 0: the rows close up, the numbers
    // do not, so the second row is choice 3.
    struct Case {
        const char* condition;
        std::vector<int32_t> offered;
        int32_t chosen; // by a click on the second row
    };
    for (const Case& c : {Case{"0", {1, 3}, 3}, Case{"1", {1, 2, 3}, 2}}) {
        SCOPED_TRACE(c.condition);
        TempGame game;
        test::addGame(game,
                      std::string(".SELECT\nＡ\n; a comment is no choice\n\nＢ ") + c.condition +
                          "\nＣ\n.CASE 1\n一\n.CASE 2\n二\n.CASE 3\n三\n.ENDSEL\n.wait 100000\n",
                      choiceGame());
        ChoiceRun run(game, "1000 click " + rowPoint(1) + "\n");
        run.run();
        ASSERT_EQ(run.choices.size(), 1u);
        EXPECT_EQ(run.choices[0].numbers(), c.offered);
        EXPECT_EQ(run.choices[0].offered[0].text, "Ａ");
        EXPECT_EQ(run.choices[0].chosen, c.chosen);
        EXPECT_GE(run.choices[0].closedMs, 1000u);
        EXPECT_TRUE(run.shown(c.chosen == 3 ? "三" : "二"));
        EXPECT_FALSE(run.shown("一"));
    }
}

TEST(ChoiceMenu, TextsAreCentredOverTheButtonsAndLongOnesCutAtTheListsLeftEdge) {
    // x = (600 - 13 L) >> 1, an arithmetic shift: 47 bytes and more start left of the list.
    EXPECT_EQ(ChoiceMenu::textX(0), 300);
    EXPECT_EQ(ChoiceMenu::textX(46), 1);
    EXPECT_EQ(ChoiceMenu::textX(47), -6);
    EXPECT_EQ(ChoiceMenu::textX(100), -350);

    // Rows of 47 and 60 letters: the text layer starts at the list's left edge (x 100 of
    // the screen), so nothing of them shows left of it, while its first columns hold text.
    TempGame game;
    test::addGame(game,
                  ".SELECT\n" + std::string(47, 'M') + "\n" + std::string(60, 'M') +
                      "\n.CASE 1\n.ENDSEL\n",
                  choiceGame());
    ChoiceRun run(game, "500 shot menu.png\n", 1000);
    bool layerChecked = false;
    run.events.onChoiceShown = [&](const test::RecordedChoice&) {
        const Surface& layer = run.engine.choiceMenu()->textLayer();
        ASSERT_EQ(layer.width(), 600);
        ASSERT_EQ(layer.height(), 140);
        for (int row = 0; row < 2; ++row) {
            int inked = 0;
            for (int y = 70 * row; y < 70 * row + 70; ++y)
                for (int x = 0; x < 4; ++x)
                    inked += layer.row(y)[x * 4] != 0; // alpha
            EXPECT_GT(inked, 0) << "row " << row;
        }
        layerChecked = true;
    };
    run.run();
    EXPECT_TRUE(layerChecked);
    const OwnedSurface frame = test::timelineShot(game, "menu.png");
    for (int y = 160; y < 300; ++y)
        for (int x = 0; x < 100; ++x)
            ASSERT_EQ(pixel(frame, x, y), (test::Rgba{0, 0, 0, 255})) << x << ", " << y;
    int white = 0;
    for (int y = 180; y < 206; ++y)
        for (int x = 100; x < 110; ++x)
            white += pixel(frame, x, y)[0] > 200;
    EXPECT_GT(white, 0);
}

TEST(ChoiceMenu, AMenuShowsTheBoxLayoutUnlessTheScriptIsInSystemMode) {
    // From novel and demo the window takes the box (and lines are shown again after the
    // choice); in system mode it stays, and so lines after the choice are not shown.
    struct Case {
        const char* mode;
        bool linesShownAfter;
    };
    for (const Case& c : {Case{"novel", true}, Case{"demo", true}, Case{"system", false}}) {
        SCOPED_TRACE(c.mode);
        TempGame game;
        test::addGame(game,
                      std::string(".mode ") + c.mode +
                          "\n.SELECT\nＡ\n.CASE 1\n後の文\n.ENDSEL\n.wait 100000\n",
                      choiceGame());
        ChoiceRun run(game, "1000 click " + rowPoint(0) + "\n");
        LayoutRect layout;
        run.events.onChoiceShown = [&](const test::RecordedChoice&) {
            layout = run.engine.messageWindow()->layoutRect();
        };
        run.run();
        ASSERT_EQ(run.choices.size(), 1u);
        EXPECT_EQ(run.choices[0].chosen, 1);
        EXPECT_EQ(layout.top, kBottomBoxRect.top);
        EXPECT_EQ(layout.bottom, kBottomBoxRect.bottom);
        EXPECT_EQ(run.shown("後の文"), c.linesShownAfter);
    }
}

TEST(ChoiceMenu, EveryLineHiddenWaitsUntilTheGameGoesElsewhere) {
    // No button: clicks and keys do nothing; back to the title leaves the menu (the
    // script starts again and offers it anew), and so does quitting.
    TempGame game;
    test::addGame(game, ".SELECT\nＡ 0\nＢ 1-1\n.CASE 1\n一\n.ENDSEL\n後\n.wait 100000\n",
                  choiceGame());
    ChoiceRun run(game,
                  "500 click " + rowPoint(0) +
                      "\n600 key Return\n700 key Down\n800 key Return\n2000 key shift+Home\n",
                  3000);
    run.run();
    ASSERT_EQ(run.choices.size(), 2u);
    EXPECT_TRUE(run.choices[0].offered.empty());
    EXPECT_EQ(run.choices[0].chosen, 0);
    EXPECT_GE(run.choices[0].closedMs, 2000u);
    EXPECT_LT(run.choices[0].closedMs, 2020u);
    EXPECT_EQ(run.choices[1].chosen, 0);
    EXPECT_GE(run.choices[1].closedMs, 3000u);
    EXPECT_FALSE(run.shown("一"));
    EXPECT_FALSE(run.shown("後"));
}

TEST(ChoiceMenu, SkippingStopsAtTheChoiceAndResumesOnlyWhenThePreferenceSaysSo) {
    // Ctrl held from the first page through the choice and released with the click that
    // takes it: skipping goes on after the choice only with stopSkipAfterChoice off.
    for (const bool stop : {true, false}) {
        SCOPED_TRACE(stop);
        TempGame game;
        // A second choice at the end stops whatever skipping is left.
        test::addGame(
            game, "一\n.SELECT\nＡ\n.CASE 1\n二\n\n三\n.ENDSEL\n.SELECT\nＺ\n.CASE 1\n.ENDSEL\n",
            choiceGame());
        UserPreferences preferences;
        preferences.skipAll = true; // unread pages do not end skipping by themselves
        preferences.stopSkipAfterChoice = stop;
        savePreferences(game, preferences);
        ChoiceRun run(game, "300 keydown Control_L\n1000 click " + rowPoint(0) +
                                "\n1000 keyup Control_L\n3000 click 10 10\n");
        run.run();
        EXPECT_EQ(run.page("一"), std::vector{Kind::Skipped});
        ASSERT_FALSE(run.choices.empty());
        EXPECT_EQ(run.choices[0].chosen, 1);
        EXPECT_GE(run.choices[0].closedMs, 1000u);
        if (stop) {
            EXPECT_EQ(run.page("二"), std::vector{Kind::Advanced});
        } else {
            EXPECT_EQ(run.page("二"), std::vector{Kind::Skipped});
            EXPECT_EQ(run.page("三"), std::vector{Kind::Skipped});
        }
    }
}

TEST(ChoiceMenu, ArrowsAndThePadMoveTheCursorFromChoiceToChoice) {
    // The mouse starts off every choice: the first arrow goes to the nearest one that way,
    // then each goes on to the next; Enter or the pad's first button takes the choice under
    // the cursor. Nothing lies beyond the last choice, so the cursor stays there.
    struct Case {
        const char* name;
        std::vector<std::string> inputs;
        int32_t chosen;
    };
    const std::string padDown = "padaxis 0 32767\n", padCentre = "padaxis 0 0\n";
    const Case cases[] = {
        {"down twice", {"key Down\n", "key Down\n", "key Return\n"}, 2},
        {"down and up", {"key Down\n", "key Down\n", "key Down\n", "key Up\n", "key Return\n"}, 2},
        {"past the last",
         {"key Down\n", "key Down\n", "key Down\n", "key Down\n", "key Return\n"},
         3},
        {"pad", {padDown, padCentre, padDown, padCentre, "padbutton 1 down\n"}, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempGame game;
        test::addGame(game, ".SELECT\nＡ\nＢ\nＣ\n.CASE 1\n.ENDSEL\n.wait 100000\n", choiceGame());
        std::string timeline = "0 pad 4\n";
        uint32_t at = 1000;
        for (const std::string& input : c.inputs) {
            timeline += std::to_string(at) + " " + input;
            at += 100;
        }
        ChoiceRun run(game, timeline);
        run.run();
        ASSERT_EQ(run.choices.size(), 1u);
        EXPECT_EQ(run.choices[0].chosen, c.chosen);
        EXPECT_GE(run.choices[0].closedMs, at - 100);
    }
}

TEST(ChoiceMenu, MapChoicesShowTheirIconsAndADisabledOneCannotBeTaken) {
    // north is greyed out by its enabled-condition, west names a place the map lacks and
    // is left out; east has no hover picture.
    TempGame game;
    test::addGame(game,
                  ".SELECT test.txt\nstar north 1 0\nstar west\nstar south\nstar east 1\n"
                  ".CASE 1\n一\n.CASE 3\n三\n.ENDSEL\n.wait 100000\n",
                  choiceGame());
    ChoiceRun run(game, "1000 click 120 120\n1100 key Return\n1200 shot disabled.png\n"
                        "1300 move 120 320\n1400 shot hover.png\n2000 click 120 320\n");
    run.run();
    ASSERT_EQ(run.choices.size(), 1u);
    EXPECT_EQ(run.choices[0].offered, (std::vector<Offered>{{1, "star", "north", false},
                                                            {3, "star", "south", true},
                                                            {4, "star", "east", true}}));
    EXPECT_EQ(run.choices[0].chosen, 3);
    EXPECT_GE(run.choices[0].closedMs, 2000u);
    EXPECT_TRUE(run.shown("三"));

    // The disabled icon shows its fourth frame and no hover picture; the hovered one its
    // second frame and its place's picture.
    const OwnedSurface disabled = test::timelineShot(game, "disabled.png");
    const auto bgr = [](test::Rgba c) { return test::Rgba{c[2], c[1], c[0], 255}; };
    EXPECT_EQ(pixel(disabled, 120, 120), bgr(kIconDisabled));
    EXPECT_EQ(pixel(disabled, 310, 50), (test::Rgba{0, 0, 0, 255}));
    const OwnedSurface hover = test::timelineShot(game, "hover.png");
    EXPECT_EQ(pixel(hover, 120, 320), bgr({kIconNormal[0], kIconNormal[1], 60, 255}));
    EXPECT_EQ(pixel(hover, 310, 50), bgr(kHover));
    EXPECT_EQ(pixel(hover, 520, 320), bgr(kIconNormal));
}

TEST(ChoiceMenu, AMissingMapFileGivesTextChoicesOfTheIconNames) {
    // The lines keep their map reading: the place is no condition, the third word is.
    TempGame game;
    test::addGame(game, ".SELECT nowhere.txt\nstar north\nmoon south 0\n.CASE 1\n.ENDSEL\n",
                  choiceGame());
    ChoiceRun run(game, "1000 click " + rowPoint(0) + "\n");
    run.run();
    ASSERT_FALSE(run.choices.empty());
    EXPECT_EQ(run.choices[0].offered, (std::vector<Offered>{{1, "star", "", true}}));
    EXPECT_EQ(run.choices[0].chosen, 1);
}

TEST(ChoiceMenu, HidingTheWindowHidesTheMenuUntilTheNextInput) {
    // Tab serves "hide the window": the scene alone shows; the click that brings the menu
    // back takes nothing, the next one takes the choice.
    TempGame game;
    test::addGame(game, ".SELECT\nＡ\n.CASE 1\n.ENDSEL\n.wait 100000\n", choiceGame());
    ChoiceRun run(game, "1000 key Tab\n1200 shot hidden.png\n1500 click " + rowPoint(0) +
                            "\n1700 shot back.png\n2000 click " + rowPoint(0) + "\n");
    run.run();
    ASSERT_EQ(run.choices.size(), 1u);
    EXPECT_EQ(run.choices[0].chosen, 1);
    EXPECT_GE(run.choices[0].closedMs, 2000u);
    EXPECT_EQ(pixel(test::timelineShot(game, "hidden.png"), 120, 170), (test::Rgba{0, 0, 0, 255}));
    // Back, with the choice under the mouse in its hover frame.
    EXPECT_EQ(pixel(test::timelineShot(game, "back.png"), 120, 170), (test::Rgba{0, 128, 0, 255}));
}

TEST(ChoiceMenu, OverAMovingSceneItsFramesLookAsTheirReferences) {
    // Over an animated scene the menu draws again only where the animation drew and draws
    // now: the scene put back, the window's part (a list of texts) and the menu's buttons,
    // texts and hover pictures over it; the hidden window presents only where the scene
    // moved. The references are frames drawn whole: a translucent picture wanders through
    // the choices and the box while the mouse moves from choice to choice (the hover frame
    // changes, the pressed one shows) and off them, so that a piece left out, drawn twice
    // or not presented shows in a later shot. The texts' pixels depend on the fonts, as
    // those of the pages' references do (tests/app/text_pages_test.cpp).
    struct Case {
        const char* name;
        const char* select;
        std::string first, second; // points on two of its choices
    };
    const Case cases[] = {
        {"list", ".SELECT\n海を見る\n光を数える\n窓を開ける\n", rowPoint(0), rowPoint(2)},
        {"map", ".SELECT moving.txt\nstar north\nstar south\n", "320 220", "470 390"}};
    const auto item = [](int, int y) {
        const test::Rgba c = y < 64 ? kItemNormal : y < 128 ? kItemHover : kItemPressed;
        return test::Rgba{c[0], c[1], c[2], uint8_t(y % 64 < 8 ? 255 : 170)};
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TempGame game;
        test::addGame(
            game,
            std::string(".fade 0\n.img 0 sea.img\n.wait 10\n老人:どうする。\n") + c.select +
                ".CASE 1\n.ENDSEL\n.wait 100000\n",
            test::GameSetup()
                .title("選択")
                .member("img\\sys_select_item.png", test::rgbaPng(600, 192, item))
                .member("img\\icon.png", iconPng())
                .member("img\\sys_box_normal.png",
                        test::rgbaPng(800, 200,
                                      [](int x, int y) {
                                          return x < 40 || y < 40 ? test::Rgba{0, 0, 0, 0}
                                                                  : test::Rgba{20, 24, 60, 200};
                                      }))
                .member("img\\veil.png", test::rgbaPng(60, 60,
                                                       [](int, int) {
                                                           return test::Rgba{255, 0, 255, 120};
                                                       }))
                .member("map\\moving.txt",
                        bytes(test::gameText("ICON:star 4 icon.png\n"
                                             "PLACE:north 300 200 veil.png 420 150\n"
                                             "PLACE:south 450 370 veil.png 150 420\n")))
                .member(
                    "img\\sky.png",
                    test::rgbaPng(
                        800, 600,
                        [](int x, int y) {
                            return test::Rgba{uint8_t(40 + y / 8), 90, uint8_t(120 + x / 10), 255};
                        }))
                .member(
                    "img\\beam.png",
                    test::rgbaPng(
                        300, 150,
                        [](int x, int y) {
                            return test::Rgba{255, 230, 140, uint8_t(x < 30 || y < 30 ? 90 : 170)};
                        }))
                .member("anime\\sea.img",
                        bytes(test::gameText("Type=movie\nBase=sky.png\nImg0=beam.png\n"
                                             "x: 250\nsin.x: 20 200 0\ny: 300\n"
                                             "sin.y: 27 250 250\ndraw: 0 x y\n"))));
        // The hidden window shows the scene alone, the same from either menu.
        std::vector<std::string> shots;
        for (int i = 1; i <= 3; ++i)
            shots.push_back("moving_" + std::string(c.name) + "_" + std::to_string(i) + ".png");
        shots.push_back("moving_hidden.png");
        // The page is turned, the mouse rests on a choice, then on another, which is pressed
        // and released off it; last the window is hidden, menu and all.
        ChoiceRun run(game,
                      "1000 click 10 10\n1300 move " + c.first + "\n1700 shot " + shots[0] +
                          "\n1800 move " + c.second + "\n2300 down " + c.second + "\n2650 shot " +
                          shots[1] + "\n2700 up 10 10\n3000 shot " + shots[2] +
                          "\n3100 key Tab\n3500 shot " + shots[3] + "\n",
                      3600);
        const platform::FrameRecorder& window = run.platform.window();
        uint32_t framesAtShown = 0, wholeAtShown = 0;
        run.events.onChoiceShown = [&](const test::RecordedChoice&) {
            framesAtShown = window.framesPresented();
            wholeAtShown = window.wholeFramesPresented();
        };
        run.run();
        ASSERT_EQ(run.choices.size(), 1u);
        EXPECT_EQ(run.choices[0].chosen, 0) << "the menu stays open until the run ends";
        const uint32_t frames = window.framesPresented() - framesAtShown;
        const uint32_t whole = window.wholeFramesPresented() - wholeAtShown;
        EXPECT_GT(frames, 50u);
        EXPECT_LT(whole * 10, frames) << "frames are drawn where the scene moved";
        test::expectReferenceShots(game, shots);
    }
}

TEST(ChoiceMap, KeysSplitAtTheFirstColonAndTheRestIsIgnored) {
    ChoiceMap map;
    map.parse("; PLACE:commented 1 2\r\n"
              "ICON:lamp 3 lamp.png\r\n"
              "  PLACE:lens 10 -20 glow.png 30 40\r\n"
              "PLACE:window 5 6\r\n"
              "icon:lower 1 x.png\r\n"
              "ICON lamp 9 no-colon.png\r\n"
              "OTHER:thing 1 2\r\n"
              "ICON:lamp 4 again.png\r\n"
              "PLACE:half\r\n"
              "ICON:a:b 2 colon.png\r\n");
    EXPECT_EQ(map.icons().size(), 2u);
    ASSERT_NE(map.icon("lamp"), nullptr);
    EXPECT_EQ(map.icon("lamp")->frames, 4); // the last line of a name wins
    EXPECT_EQ(map.icon("lamp")->image, "again.png");
    ASSERT_NE(map.icon("a:b"), nullptr); // only the first colon splits
    EXPECT_EQ(map.icon("lower"), nullptr);
    EXPECT_EQ(map.place("commented"), nullptr);

    const MapPlace* lens = map.place("lens");
    ASSERT_NE(lens, nullptr);
    EXPECT_EQ(lens->x, 10);
    EXPECT_EQ(lens->y, -20);
    EXPECT_EQ(lens->hoverImage, "glow.png");
    EXPECT_EQ(lens->hoverX, 30);
    EXPECT_EQ(lens->hoverY, 40);
    ASSERT_NE(map.place("window"), nullptr);
    EXPECT_TRUE(map.place("window")->hoverImage.empty());
    ASSERT_NE(map.place("half"), nullptr); // missing numbers read as 0
    EXPECT_EQ(map.place("half")->x, 0);

    map.parse("");
    EXPECT_TRUE(map.icons().empty() && map.places().empty());
}

} // namespace
} // namespace velmira
