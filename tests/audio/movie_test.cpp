// Movies: the `movie` line over the whole engine on the headless platform, whose player
// decodes the file for real and plays it on the virtual clock; the movies are made by the
// tests with GStreamer's test sources.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "app/movie_command.h"
#include "platform/encoding.h"
#include "resource/preferences.h"
#include "resource/save_folder.h"
#include "resource/temp_dir.h"
#include "support/engine_run.h"
#include "support/game_fixture.h"
#include "support/movie_fixture.h"
#include "support/ogg_fixture.h"

namespace velmira {
namespace {

using Kind = PageEvent::Kind;

std::vector<uint8_t> tone(double seconds) {
    test::OggTone t;
    t.frames = static_cast<int64_t>(44100 * seconds);
    return test::encodeOggTone(t);
}

// A game whose start script (UTF-8) plays movies from its folder "movie", with music and
// an ambient sound to stop.
struct MovieGame {
    test::TempGame game;

    explicit MovieGame(std::string_view script) {
        test::addGame(
            game, script,
            test::GameSetup().member("bgm\\tune.ogg", tone(2)).member("env\\wind.ogg", tone(1)));
    }
    void addMovie(const std::string& name, const test::TestMovie& movie) {
        std::filesystem::create_directories(game.dir() + "movie");
        std::string error;
        ASSERT_TRUE(test::writeTestMovie(game.dir() + "movie/" + name, movie, error)) << error;
    }
};

struct MovieRun : test::HeadlessEngine {
    std::vector<std::string> traces;

    MovieRun(const MovieGame& g, std::string_view timelineText, uint32_t maxMs,
             platform::HeadlessOptions options = {})
        : HeadlessEngine(g.game, test::timeline(timelineText, g.game.dir()), maxMs,
                         std::move(options)) {
        trace.setSink(
            [this](std::string_view text) { traces.push_back(platform::sjisToUtf8(text)); });
    }
    // When the page was shown (UINT32_MAX: never).
    uint32_t shownAt(std::string_view text) const {
        for (const test::RecordedPage& p : events.pages)
            if (p.kind == Kind::Shown && p.text == text) return p.ms;
        return UINT32_MAX;
    }
    // The virtual time of the first report line holding text (UINT32_MAX: none).
    uint32_t reportedAt(std::string_view text) const {
        for (const std::string& line : report.lines)
            if (line.find(text) != std::string::npos) return std::stoul(line);
        return UINT32_MAX;
    }
    bool traced(std::string_view text) const {
        return std::any_of(traces.begin(), traces.end(),
                           [&](const std::string& t) { return t.find(text) != std::string::npos; });
    }
};

TEST(Movie, VolumeFollowsTheMusicPreference) {
    struct Case {
        bool on;
        int32_t volume;
        int32_t expected;
    };
    for (const Case& c : {Case{true, 50, -602}, Case{true, 100, 0}, Case{true, 0, -10000},
                          Case{false, 100, -10000}}) {
        UserPreferences p;
        p.bgmOn = c.on;
        p.bgmVolume = c.volume;
        EXPECT_EQ(movieVolume(p), c.expected) << c.on << " " << c.volume;
    }
}

TEST(Movie, PathsAreTheScriptsNameInUtf8TakenFromTheGameFolderWhereTheWorkingOneLacksIt) {
    test::TempDir game;
    game.write("movie/op.ogv", std::vector<uint8_t>{1});
    const std::string folder = game.path();
    EXPECT_EQ(moviePath("movie\\op.ogv", folder), folder + "movie/op.ogv");
    EXPECT_EQ(moviePath("movie/none.ogv", folder), "movie/none.ogv");
    EXPECT_EQ(moviePath("movie\\op.ogv", ""), "movie/op.ogv");
    EXPECT_EQ(moviePath("movie\\..op.ogv", ""), "movie/..op.ogv");
    // Names that would leave both folders are refused: empty.
    for (const char* outside : {"/abs/op.ogv", "\\abs\\op.ogv", "c:\\op.ogv", "..\\op.ogv",
                                "movie\\..\\..\\op.ogv", "movie/../../op.ogv", ".."})
        EXPECT_EQ(moviePath(outside, folder), "") << outside;
    // A trail byte 0x5C ("表" is 0x95 0x5C) is no folder separator.
    EXPECT_EQ(moviePath(platform::utf8ToSjis("表\\a.ogv"), ""), "表/a.ogv");
}

TEST(Movie, PlaysItsLengthShowingItsFramesLetterboxedThenLeavesTheScreenBlack) {
    MovieGame g(".img 0 white\n.movie movie\\wide.ogv\n後\n.wait 100000\n");
    // 16:9 red, two seconds: inside the 4:3 screen it has black bands above and below.
    g.addMovie("wide.ogv", {"red", 320, 180, 20, 10});
    MovieRun run(g, "1500 shot during.png\n4000 shot after.png\n4100 close\n", 6000);
    run.engine.run();

    ASSERT_TRUE(run.report.says("wide.ogv\" opened, 2000 ms, volume -602")) << run.report.last();
    const uint32_t ended = run.reportedAt("wide.ogv\" ended");
    EXPECT_GE(ended, 2000u);
    EXPECT_LT(ended, 3100u);
    const uint32_t after = run.shownAt("後");
    EXPECT_GE(after, ended);
    EXPECT_LT(after, ended + 100);

    const OwnedSurface during = test::timelineShot(g.game, "during.png");
    ASSERT_EQ(during.width(), 800);
    const auto pixel = [](const OwnedSurface& s, int x, int y) {
        const uint8_t* p = s.pixels() + y * s.pitch() * s.bytesPerPixel() + x * s.bytesPerPixel();
        return Rgb{p[2], p[1], p[0]};
    };
    const Rgb centre = pixel(during, 400, 300);
    EXPECT_GT(centre.r, 200);
    EXPECT_LT(centre.g, 60);
    EXPECT_EQ(pixel(during, 400, 10), (Rgb{0, 0, 0})); // the band above: 800 x 450 is shown
    EXPECT_EQ(pixel(during, 400, 590), (Rgb{0, 0, 0}));
    // The screen saver is held off while the movie plays, and only then.
    const std::vector<std::string> holds = run.report.linesWith("screen saver");
    ASSERT_EQ(holds.size(), 2u);
    EXPECT_TRUE(holds[0].ends_with("ms: screen saver held: Playing a movie")) << holds[0];
    EXPECT_LE(std::stoul(holds[0]), run.reportedAt("wide.ogv\" opened") + 20);
    EXPECT_TRUE(holds[1].ends_with("ms: screen saver free")) << holds[1];
    EXPECT_GE(std::stoul(holds[1]), ended);
    EXPECT_LE(std::stoul(holds[1]), after + 20);
    // Afterwards the engine's frame again: no red anywhere.
    const OwnedSurface afterShot = test::timelineShot(g.game, "after.png");
    EXPECT_LT(pixel(afterShot, 400, 300).r, 100);
    EXPECT_FALSE(run.traced("movie"));
}

// A headless run with no shot to come pulls the same frames, but makes no pictures of them.
TEST(Movie, FramesNobodyLooksAtAreTakenInTurnWithoutPictures) {
    test::TempDir dir;
    const std::string path = dir.path() + "wide.ogv";
    std::string why;
    ASSERT_TRUE(test::writeTestMovie(path, {"smpte", 320, 180, 12, 10}, why)) << why;
    const auto frames = [&](bool pictures) {
        std::vector<std::pair<uint64_t, size_t>> taken; // time, picture bytes
        auto movie = platform::makeGstMovie(platform::GstMovie::Pace::Pulled, nullptr, &why);
        if (!movie) return taken;
        movie->setPicturesWanted(pictures);
        if (!movie->open(path, 800, 600, why)) return taken;
        movie->play();
        platform::GstMovie::Frame frame;
        while (movie->nextFrameUpTo(UINT64_MAX, frame))
            taken.emplace_back(frame.ms, frame.bgr.size());
        EXPECT_TRUE(movie->framesEnded());
        return taken;
    };
    const auto seen = frames(true);
    const auto unseen = frames(false);
    ASSERT_EQ(seen.size(), 12u) << why;
    ASSERT_EQ(unseen.size(), seen.size());
    for (size_t i = 0; i < seen.size(); ++i) {
        EXPECT_EQ(unseen[i].first, seen[i].first);
        EXPECT_EQ(unseen[i].first, i * 100);
        EXPECT_GE(seen[i].second, size_t{800} * 600 * 3 - 4);
        EXPECT_EQ(unseen[i].second, 0u);
    }
}

TEST(Movie, CancelEndsItWithinASecondOtherActionsDoNot) {
    MovieGame g(".movie movie\\long.ogv\n後\n.wait 100000\n");
    g.addMovie("long.ogv", {"red", 160, 120, 60, 10}); // six seconds
    // A click, the advance key, the wheel and Return: the movie goes on. Escape ends it.
    MovieRun run(g,
                 "700 click 10 10\n900 key space\n1100 wheel -1\n1300 key Return\n"
                 "2500 key Escape\n5000 close\n",
                 7000);
    run.engine.run();
    const uint32_t closed = run.reportedAt("long.ogv\" closed after");
    EXPECT_GE(closed, 2500u);
    EXPECT_LT(closed, 3500u);
    EXPECT_FALSE(run.report.says("ended"));
    EXPECT_GE(run.shownAt("後"), closed);
    // The page after it is not turned by the actions the movie ignored.
    for (const test::RecordedPage& p : run.events.pages)
        if (p.kind == Kind::Advanced) {
            EXPECT_GE(p.ms, 5000u);
        }
}

TEST(Movie, MusicDoesNotComeBackAndASaveAfterItRecordsNone) {
    MovieGame g(".bgm tune.ogg\n.env wind.ogg\n.movie movie\\short.ogv\n後\n.bgm "
                "tune.ogg\n最後\n.wait 100000\n");
    g.addMovie("short.ogv", {"red", 160, 120, 10, 10, true});
    // At the page after the movie: a quick save (Insert), then on to the last page.
    MovieRun run(g, "3000 key Insert\n3500 click 10 10\n4500 close\n", 6000);
    bool musicAfter = true;
    std::string nameAfter = "?", nameLast = "?";
    run.events.onPage = [&](const PageEvent& e) {
        if (e.kind != Kind::Shown) return;
        const SoundChannels& sound = run.engine.sound();
        if (platform::sjisToUtf8(e.text) == "後") {
            musicAfter = sound.bgmPlaying() || sound.envPlaying();
            nameAfter = sound.nameBgm() + sound.nameEnv();
        } else {
            nameLast = sound.nameBgm();
        }
    };
    run.engine.run();
    ASSERT_TRUE(run.report.says("ended"));
    EXPECT_FALSE(musicAfter);
    EXPECT_EQ(nameAfter, "");
    ASSERT_EQ(run.events.slotLines(), std::vector<std::string>{"saved slot 0"});
    // The script started the music again for the last page; loading the save takes back
    // what it recorded: no music, no ambient sound.
    EXPECT_EQ(nameLast, "tune.ogg");
    ASSERT_TRUE(run.engine.saves()->load(0));
    EXPECT_EQ(run.engine.sound().nameBgm(), "");
    EXPECT_EQ(run.engine.sound().nameEnv(), "");
}

TEST(Movie, WhatCannotBePlayedContinuesAtOnceWithATraceLine) {
    struct Case {
        const char* name;
        bool movies; // the platform plays movies
        const char* cause;
    };
    const Case cases[] = {
        {"movie\\missing.ogv", true, "no such file"},
        {"movie\\noise.ogv", true, ""}, // GStreamer's own words: not a stream it knows
        {"movie\\red.ogv", false, "this machine plays no movies"},
        // Files of the player's machine never reach the decoders.
        {"/etc/passwd", true, "the name leaves the game's folder"},
        {"movie\\..\\..\\movie\\red.ogv", true, "the name leaves the game's folder"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MovieGame g(std::string(".bgm tune.ogg\n.movie ") + c.name + "\n後\n.wait 100000\n");
        g.addMovie("red.ogv", {});
        g.game.writeFile("movie/noise.ogv", std::string(4096, '\x5a'));
        platform::HeadlessOptions options;
        options.movies = c.movies;
        MovieRun run(g, "2000 close\n", 3000, std::move(options));
        run.engine.run();
        EXPECT_LT(run.shownAt("後"), 300u);
        const std::string name = platform::sjisToUtf8(c.name);
        EXPECT_TRUE(run.traced("movie \"" + name + "\" cannot be played: " + c.cause))
            << (run.traces.empty() ? "" : run.traces.front());
        EXPECT_FALSE(run.report.says("opened"));
        // The music stopped all the same.
        EXPECT_EQ(run.engine.sound().nameBgm(), "");
    }
}

} // namespace
} // namespace velmira
