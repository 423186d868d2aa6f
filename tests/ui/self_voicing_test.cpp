// Self-voicing in a running engine, headless: what the report says would be spoken for a
// page, a voiced page, a choice menu, the save screen's slots and skipping, and the key that
// turns it on and off, kept in the engine's own file.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "app/engine.h"
#include "resource/engine_preferences.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "support/slot_game.h"

namespace velmira {
namespace {

using test::TempGame;

// The report's speech lines, without their times: `speak "…"` and `speech stopped`.
std::vector<std::string> speech(const test::RunReport& report) {
    std::vector<std::string> out;
    for (const std::string& line : report.lines) {
        const size_t at = line.find(" ms: ");
        if (at == std::string::npos) continue;
        const std::string what = line.substr(at + 5);
        if (what.starts_with("speak ") || what == "speech stopped") out.push_back(what);
    }
    return out;
}

// The whole report, for a failure's message.
std::string all(const test::RunReport& report) {
    std::string out;
    for (const std::string& line : report.lines)
        out += line + "\n";
    return out;
}

void voicingOn(const TempGame& game, bool on = true) {
    EnginePreferences preferences;
    preferences.selfVoicing = on;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

std::vector<uint8_t> tone() {
    test::OggTone t;
    t.frames = 44100;
    return test::encodeOggTone(t);
}

TEST(SelfVoicing, APageItsVoicedSuccessorAChoiceMenuAndItsArrowsAreReadAsTheyAppear) {
    TempGame game;
    test::addGame(
        game,
        // Ruby reads as its base, emphasis and the line break go; the second
        // page has a voice, the menu's hidden line is left out.
        "老人:潮の|匂(にお)いが[する]/な。\n\n"
        ".voice \\keeper\n.voice ro_001.ogg\n灯台守:ようこそ。\n\n"
        "地の文。\n.SELECT\n右\n隠し 0\n左\n.CASE 1\n.ENDSEL\n.wait 100000\n",
        test::GameSetup()
            .member("voice\\keeper\\ro_001.ogg", tone())
            // The choices' buttons, which the arrows move between.
            .member("img\\sys_select_item.png", test::plainPng(600, 192, {30, 30, 30, 255})));
    voicingOn(game);
    test::HeadlessEngine run(
        game,
        test::timeline("3000 click 400 300\n6000 click 400 300\n8000 click 400 300\n"
                       "8500 key Down\n8700 key Down\n8900 key Up\n"),
        10000);
    run.engine.run();
    EXPECT_EQ(speech(run.report), (std::vector<std::string>{
                                      "speak \"老人: 潮の匂いがするな。\"",
                                      "speech stopped", // the voiced page: its voice reads it
                                      "speak \"地の文。\"",
                                      "speak \"1 右、2 左\"",
                                      // The arrows: down to the last choice, which stays
                                      // where it is on the next, and up again.
                                      "speak \"2 左\"",
                                      "speak \"2 左\"",
                                      "speak \"1 右\"",
                                      // --max-ms closes the window, which asks
                                      "speak \"終了しますか？ はい、いいえ\"",
                                  }))
        << all(run.report);
}

TEST(SelfVoicing, SkippingReadsNothingAndStopsWhatWasBeingSaid) {
    TempGame game;
    test::addGame(game, "一。\n\n二。\n\n三。\n\n.wait 100000\n");
    voicingOn(game);
    // Ctrl held from the first page on passes the pages after it.
    test::HeadlessEngine run(game, test::timeline("2500 keydown Control_L\n"), 8000);
    run.engine.run();
    EXPECT_EQ(speech(run.report),
              (std::vector<std::string>{"speak \"一。\"", "speech stopped",
                                        "speak \"終了しますか？ はい、いいえ\""}));
    EXPECT_GE(run.shown().size(), 3u);
}

TEST(SelfVoicing, TheArrowsOnTheSaveScreenReadEachSlotWithItsDateAndMemo) {
    TempGame game;
    test::addSlotGame(game);
    voicingOn(game);
    // Slot 1 saved with a memo, then the screen again: from the top left corner the arrows reach
    // the first slots and one below them.
    const std::string timeline =
        test::steps({"key Home", test::clickCell(1), test::kClickOk, test::kClickMemo, "text 浜辺",
                     "key Return", "key Escape", "key Home", "move 1 1", "key Right", "key Right",
                     "key Down", "key Escape"});
    test::HeadlessEngine run(game, test::timeline(timeline), 4000);
    run.engine.run();
    const std::vector<std::string> said = speech(run.report);
    const std::vector<std::string> expected = {
        "speak \"セーブ画面\"",
        "speak \"スロット 1、2000/01/01 00:00、浜辺\"",
        "speak \"スロット 2、空き\"",
        "speak \"スロット 8、空き\"",
        "speak \"終了しますか？ はい、いいえ\"",
    };
    ASSERT_GE(said.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(said.end() - expected.size(), said.end()), expected);
}

TEST(SelfVoicing, TheHistoryReadsTheVoicedRowTheArrowsReachAndEachMessageItScrollsTo) {
    TempGame game;
    test::addGame(
        game,
        "一。\n\n.voice \\keeper\n.voice ro_001.ogg\n灯台守:ようこそ。\n\n三。\n\n"
        ".wait 100000\n",
        test::GameSetup()
            .member("voice\\keeper\\ro_001.ogg", tone())
            // The rows' and scroll buttons' pictures, which the arrows move between.
            .member("img\\sys_log_item.png", test::plainPng(780, 225, {30, 30, 30, 255}))
            .member("img\\sys_log_icon_up.png", test::plainPng(20, 20, {9, 9, 9, 255}))
            .member("img\\sys_log_icon_down.png", test::plainPng(20, 20, {9, 9, 9, 255})));
    voicingOn(game);
    test::HeadlessEngine run(game,
                             test::timeline("3000 click 400 300\n6000 click 400 300\n"
                                            "9000 key Up\n9200 move 400 580\n9400 key Up\n"
                                            "9600 key Prior\n9800 key Prior\n10000 key Next\n"),
                             11000);
    run.engine.run();
    // From the newest row the arrow reaches the voiced one; PageUp scrolls back a message
    // at a time (the newest in view is read), PageDown forward again.
    const std::vector<std::string> said = speech(run.report);
    const std::vector<std::string> expected = {
        "speak \"履歴\"",
        "speak \"灯台守: ようこそ。\"", // Up
        "speak \"灯台守: ようこそ。\"", // PageUp: the row before the newest
        "speak \"一。\"",               // PageUp
        "speak \"灯台守: ようこそ。\"", // PageDown
        "speak \"終了しますか？ はい、いいえ\"",
    };
    ASSERT_GE(said.size(), expected.size());
    EXPECT_EQ(std::vector<std::string>(said.end() - expected.size(), said.end()), expected);
}

TEST(SelfVoicing, TheKeyTurnsItOverAndTheChoiceOutlivesTheRunInTheEnginesOwnFile) {
    TempGame game;
    test::addGame(game, ".wait 500\n一。\n\n二。\n\n三。\n\n.wait 100000\n");
    UserPreferences design;
    ASSERT_TRUE(design.save(SaveFolder(game.saveFolder())));
    const std::string designFile = game.saveFolder() + "velmira.cfg";
    const auto designBytes = [&] {
        std::ifstream in(designFile, std::ios::binary);
        return std::vector<char>(std::istreambuf_iterator<char>(in), {});
    };
    const std::vector<char> before = designBytes();
    ASSERT_EQ(before.size(), 336u);
    {
        test::HeadlessEngine run(game, test::timeline("100 key v\n"), 3000);
        run.engine.run();
        EXPECT_EQ(speech(run.report),
                  (std::vector<std::string>{"speak \"読み上げ オン\"", "speak \"一。\"",
                                            "speak \"終了しますか？ はい、いいえ\""}));
    }
    EnginePreferences kept;
    ASSERT_TRUE(kept.load(SaveFolder(game.saveFolder())));
    EXPECT_TRUE(kept.selfVoicing);
    EXPECT_EQ(designBytes(), before);
    {
        // On from the start; V turns it off, and the next page is not read.
        test::HeadlessEngine run(game, test::timeline("1500 key v\n3000 click 400 300\n"), 5000);
        run.engine.run();
        EXPECT_EQ(speech(run.report),
                  (std::vector<std::string>{"speak \"一。\"", "speak \"読み上げ オフ\""}));
    }
    ASSERT_TRUE(kept.load(SaveFolder(game.saveFolder())));
    EXPECT_FALSE(kept.selfVoicing);
    EXPECT_EQ(designBytes(), before);
}

TEST(SelfVoicing, WithoutASpeechServiceTheTraceSaysSoOnceAndThePagesGoOn) {
    TempGame game;
    test::addGame(game, "一。\n\n二。\n\n.wait 100000\n");
    voicingOn(game);
    platform::HeadlessOptions options;
    options.speech = false;
    test::HeadlessEngine run(game, test::timeline("3000 click 400 300\n"), 5000, options);
    std::vector<std::string> trace;
    run.trace.setSink([&](std::string_view line) { trace.emplace_back(line); });
    run.engine.run();
    EXPECT_EQ(run.shown().size(), 2u);
    EXPECT_EQ(std::count_if(
                  trace.begin(), trace.end(),
                  [](const std::string& l) { return l.find("self-voicing") != std::string::npos; }),
              1);
    EXPECT_TRUE(speech(run.report).empty());
}

TEST(EnginePreferences, TheFileReadsBackAndToleratesWhatItDoesNotKnow) {
    const struct {
        const char* text;
        bool selfVoicing;
    } cases[] = {
        {"self-voicing=1\n", true},
        {"self-voicing=0\r\n", false},
        {"rollback=1\nself-voicing=1", true}, // unknown names, no final line break
        {"self-voicing=yes\n", false},        // not a number: the default stands
        {"self-voicing\n", false},
    };
    for (const auto& c : cases) {
        EnginePreferences p;
        p.parse(c.text);
        EXPECT_EQ(p.selfVoicing, c.selfVoicing) << c.text;
    }
    EnginePreferences on;
    on.selfVoicing = true;
    EnginePreferences back;
    back.parse(on.text());
    EXPECT_TRUE(back.selfVoicing);
}

} // namespace
} // namespace velmira
