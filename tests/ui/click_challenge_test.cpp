// The timed click challenge on the whole engine, headless: a small game whose start script
// runs `custom` and branches on its result variable, timelines of clicks and keys, observed
// through the challenge events and pages the engine reports, the frames shown and the
// sound recorded.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/png_test_util.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"
#include "support/reference_shots.h"
#include "support/wav_file.h"
#include "ui/click_challenge.h"

namespace velmira {
namespace {

using test::bytes;
using test::TempGame;
using Event = ChallengeEvent;

constexpr test::Rgba kTop{255, 0, 0, 255}, kBottom{0, 0, 255, 255};

// The clock: 160 x 160, its upper half red and its lower half blue, so that a half turn
// shows blue above the centre. The flash: 40 x 20 of grey 200, away from the clock.
std::vector<uint8_t> clockPng() {
    return test::rgbaPng(160, 160, [](int, int y) { return y < 80 ? kTop : kBottom; });
}
std::vector<uint8_t> flashPng() {
    return test::rgbaPng(40, 20, [](int, int) { return test::Rgba{200, 200, 200, 255}; });
}

// A game that runs the challenge with the enable variable set to `enable`, then shows
// "成功" or "失敗" and runs `after` (further lines).
void addChallengeGame(const TempGame& game, int enable, const std::string& after = "",
                      bool withPictures = true) {
    // The start sound lasts longer than the challenge, so that its end shows where it is cut.
    test::OggTone start, success;
    start.frames = 44100 * 6;
    test::GameSetup setup;
    setup.config("[Define.Flag]\nL000=反応\nL001=許可\n")
        .member("se\\se_020.ogg", test::encodeOggTone(start))
        .member("se\\se_017.ogg", test::encodeOggTone(success));
    if (withPictures) {
        setup.member("img\\sys_box_clock_c.png", clockPng())
            .member("img\\sys_box_flash.png", flashPng());
    }
    test::addGame(game,
                  "?許可 = " + std::to_string(enable) +
                      "\n.custom 反応 許可\n.IF 反応\n{\n成功\n}\n.ELSE\n{\n失敗\n}\n" + after +
                      ".wait 100000\n",
                  setup);
}

struct ChallengeRun : test::HeadlessEngine {
    ChallengeRun(const TempGame& game, std::string_view timelineText, uint32_t maxMs = 7000)
        : HeadlessEngine(game, test::timeline(timelineText, game.dir()), maxMs) {}
    ChallengeRun& run() {
        engine.run();
        return *this;
    }
    std::vector<Event> kinds() const {
        std::vector<Event> out;
        for (const auto& c : events.challenges)
            out.push_back(c.event);
        return out;
    }
    uint32_t at(Event kind) const {
        for (const auto& c : events.challenges)
            if (c.event == kind) return c.ms;
        ADD_FAILURE() << "no such challenge event";
        return 0;
    }
};

TEST(ClickChallenge, AClickInsideTheCircleSucceedsAndOneOnItsEdgeFails) {
    // The hit test alone, then the same points clicked in a run.
    struct Case {
        int32_t dx, dy;
        bool hit;
    };
    const Case cases[] = {{54, 0, true},  {55, 0, false},  {0, -54, true}, {-55, 0, false},
                          {38, 38, true}, {39, 39, false}, {0, 0, true}};
    for (const Case& c : cases)
        EXPECT_EQ(ClickChallenge::hits({715 + c.dx, 505 + c.dy}), c.hit) << c.dx << "," << c.dy;

    for (const Case& c : {cases[0], cases[1], cases[4], cases[5]}) {
        SCOPED_TRACE(std::to_string(c.dx) + "," + std::to_string(c.dy));
        TempGame game;
        addChallengeGame(game, 1);
        ChallengeRun run(game, "1000 click " + std::to_string(715 + c.dx) + " " +
                                   std::to_string(505 + c.dy) + "\n");
        run.run();
        if (c.hit) {
            EXPECT_EQ(run.kinds(), (std::vector<Event>{Event::Started, Event::Succeeded}));
            EXPECT_GE(run.at(Event::Succeeded), 1000u);
            EXPECT_LT(run.at(Event::Succeeded), 1100u);
            EXPECT_EQ(run.shown(), std::vector<std::string>{"成功"});
        } else {
            EXPECT_EQ(run.kinds(), (std::vector<Event>{Event::Started, Event::TimedOut}));
            EXPECT_EQ(run.shown(), std::vector<std::string>{"失敗"});
        }
    }
}

TEST(ClickChallenge, ArrowsPutTheCursorOnTheClockAndOkTakesIt) {
    struct Case {
        const char* timeline;
        Event ending;
    };
    const Case cases[] = {
        {"1000 key Left\n1100 key Return\n", Event::Succeeded},
        {"1000 key Down\n1100 key space\n", Event::Succeeded},
        {"1000 key Return\n", Event::TimedOut}, // the mouse is elsewhere
        {"1000 move 715 505\n1100 key Return\n", Event::Succeeded},
        {"1000 rclick 715 505\n", Event::TimedOut}, // cancel is no hit
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.timeline);
        TempGame game;
        addChallengeGame(game, 1);
        ChallengeRun run(game, c.timeline);
        run.run();
        EXPECT_EQ(run.kinds(), (std::vector<Event>{Event::Started, c.ending}));
    }
}

TEST(ClickChallenge, TimesOutAfterFourSecondsAndSkippingDoesNotShortenIt) {
    // stopSkipAfterChoice decides whether skip mode (here Ctrl held from before the
    // challenge) is switched on again after it.
    for (const bool stopSkip : {false, true}) {
        for (const bool ctrl : {false, true}) {
            SCOPED_TRACE(std::string(ctrl ? "Ctrl held" : "no skipping") +
                         (stopSkip ? ", stop after" : ""));
            TempGame game;
            addChallengeGame(game, 1);
            UserPreferences preferences;
            preferences.stopSkipAfterChoice = stopSkip;
            ASSERT_TRUE(preferences.save(SaveFolder(game.saveFolder())));
            // Ctrl goes down before the first turn of the script.
            ChallengeRun run(game, ctrl ? "0 keydown Control_L\n" : "");
            PlayMode modeAfter = PlayMode::Normal;
            run.events.onChallenge = [&](Event e) {
                if (e == Event::TimedOut) modeAfter = run.engine.pump().input().playMode();
            };
            run.run();
            // Held Ctrl also passes the wait after the challenge, and the story starts over:
            // the first challenge is the one looked at.
            const std::vector<Event> kinds = run.kinds();
            ASSERT_GE(kinds.size(), 2u);
            ASSERT_EQ(std::vector<Event>(kinds.begin(), kinds.begin() + 2),
                      (std::vector<Event>{Event::Started, Event::TimedOut}));
            const uint32_t length = run.at(Event::TimedOut) - run.at(Event::Started);
            EXPECT_GT(length, 4000u);
            EXPECT_LT(length, 4040u); // the first refresh slot after the time is up
            EXPECT_EQ(modeAfter, ctrl && !stopSkip ? PlayMode::Skip : PlayMode::Normal);
        }
    }
}

TEST(ClickChallenge, EnableZeroAndADoneChallengeDoNothingAndMakeNoSound) {
    struct Case {
        int enable;
        const char* after; // a second challenge after the first
        const char* timeline;
        std::vector<Event> events;
        bool startSound;
    };
    const Case cases[] = {
        {0, "", "", {Event::Disabled}, false},
        {1, "", "", {Event::Started, Event::TimedOut}, true},
        {1,
         ".custom 反応 許可\n",
         "1000 click 715 505\n2000 click 10 10\n", // the second page turned
         {Event::Started, Event::Succeeded, Event::AlreadyDone},
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.enable);
        TempGame game;
        addChallengeGame(game, c.enable, c.after);
        test::RunReport report;
        platform::HeadlessPlatform platform(report.options(
            platform::HeadlessOptions{.timeline = test::timeline(c.timeline, game.dir()),
                                      .maxMs = 6000,
                                      .audioOutPath = game.dir() + "out.wav"}));
        Trace trace;
        test::RecordingObserver events{platform};
        Engine engine(platform, EnginePaths{game.dataFolder(), game.saveFolder(), game.dir()},
                      trace, events);
        engine.run();
        std::string error;
        ASSERT_TRUE(platform.finishAudioOut(error)) << error;

        std::vector<Event> seen;
        for (const auto& e : events.challenges)
            seen.push_back(e.event);
        EXPECT_EQ(seen, c.events);
        // The first run with enable 0 returns at once: the page follows at start-up time.
        if (c.enable == 0) {
            ASSERT_FALSE(events.pages.empty());
            EXPECT_LT(events.pages.front().ms, 100u);
        }
        test::WavFile wav;
        ASSERT_TRUE(test::readWav(game.dir() + "out.wav", wav, &error)) << error;
        int32_t peak = 0;
        for (size_t f = 0; f < std::min<size_t>(wav.frames(), 44100 / 2); ++f)
            peak = std::max<int32_t>(peak, std::abs(int32_t(wav.left(f))));
        if (c.startSound)
            EXPECT_GT(peak, 1000);
        else
            EXPECT_EQ(peak, 0);
        // The start sound is cut where the time runs out, and the result stays 0.
        if (seen.size() == 2 && seen[1] == Event::TimedOut) {
            const auto end = size_t(events.challenges[1].ms) * 441 / 10 + 4410;
            int32_t after = 0;
            for (size_t f = end; f < std::min<size_t>(wav.frames(), end + 4410); ++f)
                after = std::max<int32_t>(after, std::abs(int32_t(wav.left(f))));
            EXPECT_EQ(after, 0);
        }
    }
}

TEST(ClickChallenge, MidWayTheClockHasTurnedAndTheFlashHasFaded) {
    TempGame game;
    addChallengeGame(game, 1);
    ChallengeRun run(game, "2000 shot mid.png\n2100 click 715 505\n", 4000);
    // Frames are whole only while the scene still fades in (its first half second); over
    // the still scene after it they present the area the clock and the flash cover, a
    // small part of the screen.
    const platform::FrameRecorder& window = run.platform.window();
    uint32_t frames = 0, whole = 0;
    uint64_t pixels = 0;
    run.events.onChallenge = [&](ChallengeEvent event) {
        const int sign = event == Event::Started ? -1 : 1;
        frames += sign * window.framesPresented();
        whole += sign * window.wholeFramesPresented();
        pixels += sign * window.pixelsPresented();
    };
    run.run();
    ASSERT_EQ(run.kinds(), (std::vector<Event>{Event::Started, Event::Succeeded}));
    EXPECT_GT(frames, 50u);
    EXPECT_LT(whole * 2, frames);
    EXPECT_LT(pixels, uint64_t{frames} * 800 * 600 / 2);
    const OwnedSurface shot = test::timelineShot(game, "mid.png");
    ASSERT_EQ(shot.width(), 800);
    auto pixel = [&](int x, int y) {
        const uint8_t* p = shot.row(y) + size_t(x) * 3; // blue, green, red
        return test::Rgba{p[2], p[1], p[0], 255};
    };
    // About half the time is left: the clock is upside down (blue above its centre).
    EXPECT_EQ(pixel(715, 465), kBottom);
    EXPECT_EQ(pixel(715, 545), kTop);
    EXPECT_EQ(pixel(715, 400), (test::Rgba{0, 0, 0, 255})); // above the clock
    // The flash screens the black scene at about half its opacity: 200 * 127 / 255.
    const test::Rgba flash = pixel(640, 410);
    const uint32_t left = 4000 - (2000 - run.at(Event::Started));
    const int expected = 200 * ClickChallenge::flashOpacity(left * 0.00025) / 255;
    EXPECT_NEAR(flash[0], expected, 3);
    EXPECT_NEAR(flash[0], 100, 6);
    EXPECT_EQ(flash[0], flash[1]);
}

TEST(ClickChallenge, OverAMovingSceneItsFramesLookAsTheirReferences) {
    // Over an animated scene the challenge draws again only where the animation drew and
    // draws now (the scene put back, the window's part over it) and the clock's area. The
    // references are frames composed and drawn whole: the picture wanders through the
    // clock's area and the message box.
    TempGame game;
    test::GameSetup setup;
    setup.config("[Define.Flag]\nL000=反応\nL001=許可\n")
        .member("img\\sys_box_clock_c.png", clockPng())
        .member("img\\sys_box_flash.png", flashPng())
        .member("img\\sky.png",
                test::rgbaPng(
                    800, 600,
                    [](int x, int y) {
                        return test::Rgba{uint8_t(40 + y / 8), 90, uint8_t(120 + x / 10), 255};
                    }))
        .member("img\\beam.png",
                test::rgbaPng(
                    200, 100,
                    [](int x, int y) {
                        return test::Rgba{255, 230, 140, uint8_t(x < 20 || y < 10 ? 90 : 170)};
                    }))
        .member("anime\\sea.img", bytes(test::gameText("Type=movie\nBase=sky.png\n"
                                                       "Img0=beam.png\nx: 550\n"
                                                       "sin.x: 20 150 0\ny: 420\n"
                                                       "sin.y: 27 120 250\ndraw: 0 x y\n")));
    test::addGame(game,
                  "?許可 = 1\n.fade 0\n.img 0 sea.img\n.wait 10\n.custom 反応 許可\n"
                  ".wait 100000\n",
                  setup);
    const std::vector<std::string> shots = {"moving_challenge_1.png", "moving_challenge_2.png",
                                            "moving_challenge_3.png"};
    ChallengeRun run(game,
                     "900 shot moving_challenge_1.png\n1900 shot moving_challenge_2.png\n"
                     "3300 shot moving_challenge_3.png\n",
                     6000);
    const platform::FrameRecorder& window = run.platform.window();
    uint32_t frames = 0, whole = 0;
    run.events.onChallenge = [&](ChallengeEvent event) {
        const int sign = event == Event::Started ? -1 : 1;
        frames += sign * window.framesPresented();
        whole += sign * window.wholeFramesPresented();
    };
    run.run();
    ASSERT_EQ(run.kinds(), (std::vector<Event>{Event::Started, Event::TimedOut}));
    EXPECT_GT(frames, 100u);
    EXPECT_LT(whole * 10, frames) << "frames are drawn where the scene moved";
    test::expectReferenceShots(game, shots);
}

TEST(ClickChallenge, MissingPicturesLeaveATraceAndTheChallengeRunsWithoutThem) {
    TempGame game;
    addChallengeGame(game, 1, "", false);
    ChallengeRun run(game, "1000 click 715 505\n");
    std::vector<std::string> lines;
    run.trace.setSink([&](std::string_view text) { lines.push_back(platform::sjisToUtf8(text)); });
    run.run();
    EXPECT_EQ(run.kinds(), (std::vector<Event>{Event::Started, Event::Succeeded}));
    auto traced = [&](std::string_view what) {
        return std::any_of(lines.begin(), lines.end(), [&](const std::string& l) {
            return l.starts_with("start.txt:2: ") && l.find(what) != std::string::npos;
        });
    };
    EXPECT_TRUE(traced("click challenge: picture \"sys_box_clock_c.png\" not shown"));
    EXPECT_TRUE(traced("click challenge: picture \"sys_box_flash.png\" not shown"));
}

TEST(ClickChallenge, TimeLeftAndFlashOpacity) {
    struct Case {
        uint32_t elapsed;
        double left;
        int32_t opacity;
    };
    for (const Case c : {Case{0, 1.0, 255}, Case{1, 0.99975, 254}, Case{2000, 0.5, 127},
                         Case{3999, 0.00025, 0}, Case{4000, 0.0, 0}, Case{4001, 0.0, 0}}) {
        EXPECT_DOUBLE_EQ(ClickChallenge::timeLeft(c.elapsed), c.left) << c.elapsed;
        EXPECT_EQ(ClickChallenge::flashOpacity(ClickChallenge::timeLeft(c.elapsed)), c.opacity)
            << c.elapsed;
    }
}

} // namespace
} // namespace velmira
