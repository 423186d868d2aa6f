// The history screen on the whole engine, headless: a game of 61 messages, some with a
// voice, read by clicks; then the history opened and its rows' voice buttons clicked at
// different scroll positions. Which voice a click replays tells which entry the row
// shows; the replays are heard in the recorded sound.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "platform/encoding.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "support/wav_file.h"
#include "ui/history_screen.h"

namespace velmira {
namespace {

using test::TempGame;
using Screen = test::RecordedScreenEvent::Kind;

std::vector<uint8_t> framesPng(int w, int h, test::Rgba colour) {
    return test::rgbaPng(w, h * 3, [&](int, int) { return colour; });
}

// Messages 1 to 61; a voice before messages 5, 12 and 60 (voice/keeper/v05.ogg, ...).
std::string sixtyOneMessages() {
    std::string script = ".voice \\keeper\n";
    for (int m = 1; m <= 61; ++m) {
        if (m == 5 || m == 12 || m == 60) {
            const std::string n = m < 10 ? "0" + std::to_string(m) : std::to_string(m);
            script += ".voice v" + n + ".ogg\n";
        }
        script += "m" + std::to_string(m) + "\n\n";
    }
    return script + ".wait 1000000\n";
}

void addHistoryGame(const TempGame& game) {
    test::OggTone tone;
    tone.frames = 44100 / 2;
    const std::vector<uint8_t> voice = test::encodeOggTone(tone);
    test::addGame(
        game, sixtyOneMessages(),
        test::GameSetup()
            .title("履歴")
            .member("img\\sys_log_item.png", framesPng(780, 75, {0, 0, 90, 255}))
            .member("img\\sys_log_icon_up.png", framesPng(20, 20, {90, 0, 0, 255}))
            .member("img\\sys_log_icon_down.png", framesPng(20, 20, {90, 0, 0, 255}))
            .member("img\\sys_log_bar.png", test::rgbaPng(20, 600,
                                                          [](int, int) {
                                                              return test::Rgba{9, 9, 9, 255};
                                                          }))
            .member("img\\sys_log_handle.png",
                    test::rgbaPng(20, 60,
                                  [](int, int) {
                                      return test::Rgba{200, 200, 200, 255};
                                  }))
            .member("voice\\keeper\\v05.ogg", voice)
            .member("voice\\keeper\\v12.ogg", voice)
            .member("voice\\keeper\\v60.ogg", voice));
    UserPreferences preferences;
    preferences.textSpeedUnread = 4; // the text is out at once
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

// Clicks that read messages 1 to 60 (one every 100 ms from 500); message 61 then waits.
std::string readSixtyOne() {
    std::string t;
    for (int i = 0; i < 60; ++i)
        t += std::to_string(500 + 100 * i) + " click 10 10\n";
    return t;
}

struct HistoryRun {
    test::RunReport report;
    platform::HeadlessPlatform platform;
    Trace trace;
    test::RecordingObserver events{platform};
    Engine engine;
    std::vector<int32_t> scrollAtReplay;

    HistoryRun(const TempGame& game, const std::string& timelineText, uint32_t maxMs)
        : platform(
              report.options(platform::HeadlessOptions{.timeline = test::timeline(timelineText),
                                                       .maxMs = maxMs,
                                                       .audioOutPath = game.dir() + "out.wav"})),
          engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                 events) {
        engine.run();
        std::string error;
        EXPECT_TRUE(platform.finishAudioOut(error)) << error;
    }
    std::vector<std::string> replayed() const {
        std::vector<std::string> out;
        for (const auto& e : events.screens)
            if (e.kind == Screen::VoiceReplayed) out.push_back(e.voice);
        return out;
    }
};

TEST(HistoryScreen, RowsShowTheEntriesOfTheScrollAndReplayTheirVoices) {
    TempGame game;
    addHistoryGame(game);
    // At 7000 ↑ opens the history: scroll 0 shows entries 1 (message 61, bottom row, no
    // voice) to 8. The wheel away scrolls one entry older; the handle dragged to y 50 gives
    // 49 (entries 50-57: message 12 at the bottom, message 5 at the top), to y 550 gives 0.
    const std::string t = readSixtyOne() +
                          "7000 key Up\n"
                          "7200 click 100 560\n" // entry 1: message 61, no voice
                          "7400 click 100 485\n" // entry 2: message 60
                          "8000 wheel 1\n"
                          "8200 click 100 560\n" // entry 2 again
                          "9000 down 790 50\n9100 up 790 50\n"
                          "9200 click 100 560\n" // entry 50: message 12
                          "10000 click 100 20\n" // entry 57: message 5
                          "11000 down 790 300\n11050 move 790 550\n11100 up 790 550\n"
                          "11200 click 100 485\n" // entry 2: message 60
                          "12000 key Escape\n";
    HistoryRun run(game, t, 13000);

    ASSERT_FALSE(run.events.pages.empty());
    History::Entry entry;
    ASSERT_TRUE(run.engine.history().get(1, entry));
    EXPECT_EQ(entry.text, "m61");
    ASSERT_TRUE(run.engine.history().get(59, entry));
    EXPECT_EQ(entry.text, "m3");

    EXPECT_EQ(run.replayed(),
              (std::vector<std::string>{"keeper\\v60.ogg", "keeper\\v60.ogg", "keeper\\v12.ogg",
                                        "keeper\\v05.ogg", "keeper\\v60.ogg"}));
    ASSERT_FALSE(run.events.screens.empty());
    EXPECT_EQ(run.events.screens.front().kind, Screen::HistoryOpened);
    EXPECT_GE(run.events.screens.front().ms, 7000u);
    EXPECT_EQ(run.events.screens.back().kind, Screen::Closed);
    EXPECT_GE(run.events.screens.back().ms, 12000u);
    std::vector<uint32_t> replayedAt;
    for (const auto& e : run.events.screens) {
        if (e.kind != Screen::VoiceReplayed) continue;
        EXPECT_TRUE(e.played) << e.voice;
        replayedAt.push_back(e.ms);
    }

    // Each replay sounds in the recording, which is silent from the end of message 60's
    // own voice (shown at 6.3 s, half a second long) to the first replay.
    test::WavFile wav;
    std::string why;
    ASSERT_TRUE(test::readWav(game.dir() + "out.wav", wav, &why)) << why;
    auto loudest = [&](uint32_t fromMs, uint32_t toMs) {
        int32_t peak = 0;
        for (size_t f = size_t(fromMs) * 441 / 10; f < size_t(toMs) * 441 / 10 && f < wav.frames();
             ++f)
            peak = std::max<int32_t>(peak, std::abs(int32_t(wav.left(f))));
        return peak;
    };
    EXPECT_EQ(loudest(6950, 7350), 0);
    for (uint32_t at : replayedAt)
        EXPECT_GT(loudest(at, at + 300), 1000) << at;
}

TEST(HistoryScreen, OpensFromTheKeysTheWheelAndThePopupMenu) {
    const char* openers[] = {"7000 key Up\n", "7000 key Prior\n", "7000 wheel 1\n",
                             "7000 menu 14\n7000 rclick 100 100\n"};
    for (const char* opener : openers) {
        SCOPED_TRACE(opener);
        TempGame game;
        addHistoryGame(game);
        HistoryRun run(game, readSixtyOne() + opener + "8000 rclick 100 100\n", 9000);
        ASSERT_EQ(run.events.screens.size(), 2u);
        EXPECT_EQ(run.events.screens[0].kind, Screen::HistoryOpened);
        EXPECT_EQ(run.events.screens[1].kind, Screen::Closed);
        EXPECT_GE(run.events.screens[1].ms, 8000u);
    }
}

TEST(HistoryScreen, EachScrollPositionIsDrawnAfreshSoScrollingBackGivesTheSameFrame) {
    // Twelve messages, every other one spoken by a named speaker: scrolled three entries
    // older and back, the history shows the frame it opened with, byte for byte (rows drawn
    // over the last ones would keep their texts and names).
    TempGame game;
    std::string script;
    for (int m = 1; m <= 12; ++m)
        script += (m % 2 ? "老人:" : "") + std::string("二行目まで届く長さの文章、その") +
                  std::to_string(m) + "番目。/改行の後の行。\n\n";
    test::addGame(game, script + ".wait 1000000\n",
                  test::GameSetup()
                      .title("履歴")
                      .member("img\\sys_log_item.png", framesPng(780, 75, {0, 0, 90, 40}))
                      .member("img\\sys_log_handle.png", test::rgbaPng(20, 60, [](int, int) {
                                  return test::Rgba{200, 200, 200, 255};
                              })));
    UserPreferences preferences;
    preferences.textSpeedUnread = 4;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
    std::string t;
    for (int i = 0; i < 11; ++i)
        t += std::to_string(500 + 100 * i) + " click 10 10\n";
    t += "3000 key Up\n3500 shot opened.png\n"
         "4000 wheel 1\n4100 wheel 1\n4200 wheel 1\n4500 shot older.png\n"
         "5000 wheel -1\n5100 wheel -1\n5200 wheel -1\n5500 shot back.png\n";
    test::HeadlessEngine run(game, test::timeline(t, game.dir()), 6000);
    run.engine.run();

    const std::vector<uint8_t> opened = test::timelineShotFile(game, "opened.png");
    ASSERT_FALSE(opened.empty());
    EXPECT_NE(test::timelineShotFile(game, "older.png"), opened) << "the wheel did not scroll";
    EXPECT_EQ(test::timelineShotFile(game, "back.png"), opened);
}

TEST(HistoryScreen, DraggingTheHandleMapsHeightsToScrollPositions) {
    struct Case {
        int32_t y, scroll;
    };
    for (const Case c : {Case{550, 0}, Case{560, 0}, Case{541, 0}, Case{540, 1}, Case{300, 25},
                         Case{51, 49}, Case{50, 49}, Case{20, 49}})
        EXPECT_EQ(HistoryScreen::dragScroll(c.y), c.scroll) << c.y;
    EXPECT_EQ(HistoryScreen::handleY(0), 520);
    EXPECT_EQ(HistoryScreen::handleY(49), 20);
}

} // namespace
} // namespace velmira
