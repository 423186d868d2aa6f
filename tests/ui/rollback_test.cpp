// Rollback as a player meets it, on a small game of pictures and effects played headless:
// Shift+B turns it on, the wheel away from the player (or B) goes back a page, and going forward
// again shows and sounds each page as it first did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "platform/encoding.h"
#include "platform/headless/headless_audio_output.h"
#include "resource/engine_preferences.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "save/rollback.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "support/wav_file.h"

namespace velmira {
namespace {

using test::TempGame;

constexpr int kPages = 12;

// Twelve pages, each with a background of its own and an effect of its own pitch; each
// steps a local and a global counter. A choice after the twelfth leads to "右へ。" (the
// global counter steps by 1000) or "左へ。" (by 100). With music, a looping ambient sound
// of 3 s and a music of 6 s looping from 1 s to 4.4 s play from the first page on: a page
// shown a second after the one before meets both at another point, and page 5 (4 s in)
// hears the music go back to its loop start.
void addPicturePages(const TempGame& game, bool music = false) {
    test::GameSetup setup;
    setup.size(640, 480).config("[Define.Flag]\nL000=頁\nG000=通算\n");
    std::string script;
    if (music) {
        test::OggTone song;
        song.frames = 6 * 44100;
        song.hz = 330.0;
        song.channels = 2;
        song.comments = {{"start", "44100"}, {"end", "194040"}};
        setup.member("bgm\\song.ogg", test::encodeOggTone(song));
        test::OggTone sea;
        sea.frames = 3 * 44100;
        sea.hz = 97.0;
        sea.noise = 0.1;
        setup.member("env\\sea.ogg", test::encodeOggTone(sea));
        script += ".bgm song.ogg\n.env sea.ogg\n";
    }
    for (int i = 1; i <= kPages; ++i) {
        const std::string n = std::to_string(i);
        const auto shade = static_cast<uint8_t>(i * 20);
        setup.member("img\\p" + n + ".png", test::rgbaPng(640, 480, [shade](int x, int) {
                         return test::Rgba{shade, static_cast<uint8_t>(x / 3), 90, 255};
                     }));
        test::OggTone tone;
        tone.frames = 13230; // 0.3 s
        tone.hz = 200.0 + 60.0 * i;
        setup.member("se\\s" + n + ".ogg", test::encodeOggTone(tone));
        script += ".img 0 p" + n + ".png\n.se s" + n + ".ogg\n?頁 = 頁 + 1\n?通算 = 通算 + 1\n";
        script += "頁" + n + "。\n\n";
    }
    script += ".SELECT\n右\n左\n.CASE 1\n?通算 = 通算 + 1000\n右へ。\n"
              ".CASE 2\n?通算 = 通算 + 100\n左へ。\n.ENDSEL\n.wait 1000000\n";
    setup.member("img\\sys_select_item.png", test::rgbaPng(600, 192, [](int, int) {
                     return test::Rgba{90, 90, 200, 255};
                 }));
    test::addGame(game, script, setup);
    // Every page is out at once, read or not.
    UserPreferences preferences;
    preferences.textSpeedUnread = 4;
    preferences.textSpeedRead = 4;
    ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
}

struct RollbackRun {
    test::RunReport report;
    platform::HeadlessPlatform platform;
    Trace trace;
    test::RecordingObserver events{platform};
    Engine engine;

    RollbackRun(const TempGame& game, const std::string& timeline, uint32_t maxMs,
                AuthorMode author = {})
        : platform(report.options(
              platform::HeadlessOptions{.timeline = test::timeline(timeline, game.dir()),
                                        .maxMs = maxMs,
                                        .audioOutPath = game.dir() + "out.wav"})),
          engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()}, trace,
                 events, std::move(author)) {
        engine.run();
        std::string error;
        EXPECT_TRUE(platform.finishAudioOut(error)) << error;
    }

    // The pages shown, with when.
    std::vector<test::RecordedPage> shown() const {
        std::vector<test::RecordedPage> out;
        for (const test::RecordedPage& p : events.pages)
            if (p.kind == PageEvent::Kind::Shown) out.push_back(p);
        return out;
    }
};

// Clicks (away from the choices) a second apart from 1000 ms on, one a page.
std::string clicks(int count, int from = 1000) {
    std::string t;
    for (int i = 0; i < count; ++i)
        t += std::to_string(from + 1000 * i) + " click 5 5\n";
    return t;
}

int32_t flag(Engine& engine, const char* utf8) {
    return engine.scriptState().flags().lookup(platform::utf8ToSjis(utf8));
}

TEST(Rollback, TenPagesOnAndFiveBackShowAndSoundThePageAsItFirstWas) {
    TempGame game;
    addPicturePages(game, true);
    // Page 1 shows at once; nine clicks reach page 10, each page shot once its picture's
    // cross-fade (half a second) is over. Then five notches of the wheel back, a second
    // apart: page 5 again, and a click forward to page 6.
    std::string timeline = "100 key shift+b\n";
    for (int page = 2; page <= 10; ++page)
        timeline += std::to_string(page * 1000 - 1000) + " click 5 5\n" +
                    std::to_string(page * 1000 - 200) + " shot first" + std::to_string(page) +
                    ".png\n";
    for (int i = 0; i < 5; ++i)
        timeline += std::to_string(11000 + 1000 * i) + " wheel 1\n";
    timeline += "15800 shot back5.png\n16000 click 5 5\n16800 shot again6.png\n";
    RollbackRun run(game, timeline, 18000);

    const std::vector<test::RecordedPage> pages = run.shown();
    std::vector<std::string> texts;
    for (const auto& p : pages)
        texts.push_back(p.text);
    const std::vector<std::string> expected = {
        "頁1。", "頁2。",  "頁3。", "頁4。", "頁5。", "頁6。", "頁7。", "頁8。",
        "頁9。", "頁10。", "頁9。", "頁8。", "頁7。", "頁6。", "頁5。", "頁6。"};
    ASSERT_EQ(texts, expected);
    EXPECT_EQ(test::timelineShotFile(game, "back5.png"),
              test::timelineShotFile(game, "first5.png"));
    EXPECT_EQ(test::timelineShotFile(game, "again6.png"),
              test::timelineShotFile(game, "first6.png"));
    EXPECT_NE(test::timelineShotFile(game, "first5.png"),
              test::timelineShotFile(game, "first6.png"));
    // The local counter went back with the pages; the global one counted each page once.
    EXPECT_EQ(flag(run.engine, "頁"), 6);
    EXPECT_EQ(flag(run.engine, "通算"), 10);

    // What sounds from page 5's second showing is what sounded from its first, for the 900
    // ms it waited: its effect, started by its lines as they ran again, over the music and
    // the ambient sound going on from where they were (the music through its loop end).
    test::WavFile wav;
    std::string why;
    ASSERT_TRUE(test::readWav(game.dir() + "out.wav", wav, &why)) << why;
    // Every sound of the page starts at the millisecond it shows (its effect, the music and
    // the ambient sound going on there), so its first output frame is that millisecond's
    // whatever part of a frame the two showings lie apart. What is heard in the output's
    // latency after it was mixed before the page showed: the music leading into the page
    // the first time, the silence after the step back the second.
    const uint32_t first = pages[4].ms, again = pages[14].ms;
    const size_t latency = platform::HeadlessAudioOutput::kLatencyFrames;
    const size_t length = 900 * 441 / 10 - latency, a = first * 441 / 10 + latency,
                 b = again * 441 / 10 + latency;
    ASSERT_LE(b + length, wav.frames());
    EXPECT_EQ(std::memcmp(&wav.samples[a * 2], &wav.samples[b * 2], length * 4), 0);
    // And it is sound, not silence.
    int32_t peak = 0;
    for (size_t f = b; f < b + length; ++f)
        peak = std::max(peak, std::abs(int32_t{wav.left(f)}));
    EXPECT_GT(peak, 1000);
}

TEST(Rollback, BackFromAMenuOrABranchAnotherChoiceTakesTheOtherBranch) {
    TempGame game;
    addPicturePages(game);
    // Twelve clicks end page 12 and the menu opens; the wheel there goes back to page 12.
    // On to the menu again: Down to the first choice, Enter, "右へ。". Back with B to page
    // 12, on, and the second choice this time.
    std::string timeline = "100 key shift+b\n" + clicks(12) +
                           "13000 wheel 1\n14000 click 5 5\n"
                           "15300 key Down\n15400 key Return\n"
                           "16000 key b\n17000 click 5 5\n"
                           "18000 key Down\n18100 key Down\n18200 key Return\n";
    RollbackRun run(game, timeline, 19000);
    std::vector<int32_t> chosen;
    for (const test::RecordedChoice& c : run.events.choices)
        chosen.push_back(c.chosen);
    EXPECT_EQ(chosen, (std::vector<int32_t>{0, 1, 2}));
    std::vector<std::string> texts;
    for (const auto& p : run.shown())
        texts.push_back(p.text);
    ASSERT_GE(texts.size(), 5u);
    EXPECT_EQ(std::vector<std::string>(texts.end() - 5, texts.end()),
              (std::vector<std::string>{"頁12。", "頁12。", "右へ。", "頁12。", "左へ。"}));
    // Page 12 counted once however often it was shown; both branches counted, since a
    // global is not taken back.
    EXPECT_EQ(flag(run.engine, "通算"), 1112);
}

TEST(Rollback, TheFirstPageIsAsFarBackAsItGoesAndPastTheFurthestPageGlobalsCountAgain) {
    TempGame game;
    addPicturePages(game);
    // On from an earlier run, so from the story's start.
    EnginePreferences on;
    on.rollback = true;
    ASSERT_TRUE(on.save(SaveFolder(game.saveFolder())));
    // Back from page 2 to page 1, and no further; then on past page 2, where the global
    // counter counts again.
    RollbackRun run(game,
                    "1000 click 5 5\n2000 wheel 1\n3000 wheel 1\n3500 shot back1.png\n"
                    "4000 click 5 5\n5000 click 5 5\n",
                    6000);
    std::vector<std::string> texts;
    for (const auto& p : run.shown())
        texts.push_back(p.text);
    EXPECT_EQ(texts, (std::vector<std::string>{"頁1。", "頁2。", "頁1。", "頁2。", "頁3。"}));
    EXPECT_EQ(run.engine.rollback()->pages(), 3u);
    EXPECT_EQ(flag(run.engine, "通算"), 3);
}

TEST(Rollback, ALoadEndsAReplay) {
    // Back from page 3 to page 2, then the quick save of page 2 loaded: the story runs on
    // from a save as after any load, which runs page 2's lines again (a save holds the
    // resume point before them), and page 3's count again too.
    TempGame game;
    addPicturePages(game);
    RollbackRun run(game,
                    "100 key shift+b\n1000 click 5 5\n1500 key Insert\n2000 click 5 5\n"
                    "3000 wheel 1\n4000 key Delete\n5000 click 5 5\n",
                    6000);
    EXPECT_EQ(run.shown().back().text, "頁3。");
    EXPECT_EQ(flag(run.engine, "通算"), 5);
}

TEST(Rollback, OffTheWheelOpensTheHistoryAndBDoesNothing) {
    TempGame game;
    addPicturePages(game);
    RollbackRun run(game, clicks(3) + "4000 key b\n4500 wheel 1\n", 6000);
    EXPECT_EQ(run.shown().size(), 4u);
    ASSERT_FALSE(run.events.screens.empty());
    EXPECT_EQ(run.events.screens[0].kind, test::RecordedScreenEvent::Kind::HistoryOpened);
    EXPECT_EQ(run.events.screens[0].ms, 4500u);
    ASSERT_NE(run.engine.rollback(), nullptr);
    EXPECT_EQ(run.engine.rollback()->pages(), 0u);
}

TEST(Rollback, RTurnsItOverInTheEnginesOwnFileAndTheRingKeepsAHundredPages) {
    TempGame game;
    std::string script;
    for (int i = 0; i < 130; ++i)
        script += "頁" + std::to_string(i) + "。\n\n";
    test::addGame(game, script + ".wait 1000000\n");
    {
        // On, then 120 pages (Ctrl held skips them).
        RollbackRun run(game, "100 key shift+b\n200 keydown Control_L\n", 10000);
        EXPECT_EQ(run.engine.rollback()->pages(), Rollback::kPages);
        EXPECT_GT(run.engine.rollback()->bytes(), 0u);
    }
    EnginePreferences kept;
    ASSERT_TRUE(kept.load(SaveFolder(game.saveFolder())));
    EXPECT_TRUE(kept.rollback);
    EXPECT_FALSE(kept.selfVoicing);
    {
        // Off again, said aloud to a player who has the game read aloud.
        RollbackRun run(game, "50 key v\n100 key shift+b\n", 1000);
        EXPECT_TRUE(run.report.says("speak \"巻き戻し オフ\"")) << run.report.last();
    }
    ASSERT_TRUE(kept.load(SaveFolder(game.saveFolder())));
    EXPECT_FALSE(kept.rollback);
    EXPECT_TRUE(kept.selfVoicing);
}

TEST(Rollback, TheAuthorsReloadKeepsTheGameAsAStepBackDoesWithThePlayTimeRunning) {
    // R 110 s in, on the first page: the play time goes on from 1 min 50 s (2 min at 125
    // s), where a save's body would have kept 1 min and started it again from there.
    TempGame game;
    test::addGame(game, "頁。\n\n次の頁。\n\n.wait 1000000\n");
    AuthorMode author;
    author.on = true;
    RollbackRun run(game, "110000 key r\n", 125000, author);
    ASSERT_EQ(run.shown().size(), 2u); // the first page, and again after the reload
    EXPECT_EQ(run.engine.scriptState().playTime().minutes(run.platform.clock().now()), 2u);
}

} // namespace
} // namespace velmira
