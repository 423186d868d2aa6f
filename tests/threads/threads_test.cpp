// The engine's threads on the real platform's threads, as the player's program runs them:
// the music's streaming thread refilling its buffer while the sound card's callback mixes
// it, the picture worker decoding while the main thread hands in and takes pictures, and a
// movie whose frames arrive on GStreamer's streaming thread while the main thread reads
// them. Each passes on its own; scripts/tsan runs them under the thread sanitizer, which
// reports any access two threads make without ordering.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "audio/music_stream.h"
#include "audio/sound_channels.h"
#include "audio/sound_device.h"
#include "graphics/picture_cache.h"
#include "graphics/png_decoder.h"
#include "graphics/png_test_util.h"
#include "platform/gstreamer/gst_movie.h"
#include "platform/modules.h"
#include "resource/archive.h"
#include "resource/preferences.h"
#include "resource/temp_dir.h"
#include "support/game_fixture.h"
#include "support/movie_fixture.h"
#include "support/ogg_fixture.h"

#ifdef VELMIRA_HAVE_SDL
#include "platform/sdl/sdl_audio_output.h"
#include "platform/sdl/sdl_clock.h"
#endif
#include "platform/sdl/host_threads.h"

namespace velmira {
namespace {

using namespace std::chrono_literals;

// Waits (up to 10 s of wall time) until done() holds.
template <typename Done> bool within10s(Done done) {
    const auto end = std::chrono::steady_clock::now() + 10s;
    while (!done()) {
        if (std::chrono::steady_clock::now() > end) return false;
        std::this_thread::sleep_for(5ms);
    }
    return true;
}

#ifdef VELMIRA_HAVE_SDL
TEST(Threads, MusicStreamsOnItsThreadWhileTheSoundCardMixesIt) {
    ::setenv("SDL_AUDIODRIVER", "dummy", 1);
    ASSERT_EQ(SDL_InitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER), 0) << SDL_GetError();
    {
        test::TempGame game;
        test::OggTone tune;
        tune.channels = 2;
        tune.frames = 44100 / 2; // shorter than the ring: the loop refills across its end
        tune.comments = {{"start", "0"}, {"end", "22050"}};
        test::OggTone click;
        click.frames = 4410;
        ASSERT_TRUE(game.addArchive("sound.dat", 1,
                                    {{"bgm\\tune.ogg", test::encodeOggTone(tune)},
                                     {"se\\click.ogg", test::encodeOggTone(click)}}));
        Trace trace;
        ArchiveIndex archives(game.dataFolder(), trace);
        ASSERT_TRUE(archives.mountAll());
        platform::SdlAudioOutput output([](std::string_view) {});
        SoundDevice device(&output);
        ASSERT_TRUE(device.open());
        platform::SdlClock clock;
        platform::HostThreads threads;
        UserPreferences preferences;
        SoundChannels channels(&device, archives, preferences, clock, threads);
        channels.applyPreferences();
        ASSERT_TRUE(channels.playBgm("tune.ogg", true));
        // The main thread's own doings meanwhile: effects, volumes, where the music is (as
        // going back a page takes it), a fade.
        for (int i = 0; i < 20; ++i) {
            EXPECT_TRUE(channels.playSe("click.ogg"));
            const int64_t at = channels.positions().bgm;
            EXPECT_GE(at, 0);
            EXPECT_LE(at, tune.frames);
            channels.setChannel(SoundChannel::Bgm, true, 30 + i);
            std::this_thread::sleep_for(40ms);
            channels.releaseEffectsAndVoice();
        }
        EXPECT_TRUE(channels.bgmPlaying());
        channels.fadeBgm();
        std::this_thread::sleep_for(300ms);
        channels.shutdown();
        device.close();
    }
    SDL_QuitSubSystem(SDL_INIT_AUDIO | SDL_INIT_TIMER);
    ::unsetenv("SDL_AUDIODRIVER");
}
#endif

TEST(Threads, PicturesDecodeOnTheWorkerWhileTheMainThreadAsksForThem) {
    PictureCache cache;
    platform::HostThreads threads;
    std::unique_ptr<platform::Thread> worker;
    constexpr int kPictures = 40;
    std::vector<std::vector<uint8_t>> pngs;
    for (int i = 0; i < kPictures; ++i)
        pngs.push_back(test::rgbaPng(64 + i, 48, [i](int x, int y) {
            return test::Rgba{uint8_t(x + i), uint8_t(y), uint8_t(i), 255};
        }));
    const auto stamp = [](int i) { return MemberStamp{"pictures.dat", uint64_t(i), 100, 0, 1}; };
    int served = 0;
    for (int i = 0; i < kPictures; ++i) {
        if (cache.request("p" + std::to_string(i), stamp(i), pngs[size_t(i)])) {
            // As the engine does: the worker runs until nothing waits, then ends.
            if (worker) worker->join();
            worker = threads.start([&cache] {
                while (cache.decodeNext()) {
                }
            });
            ASSERT_NE(worker, nullptr);
        }
        // Every other picture is asked for at once, maybe while it is decoded.
        if (i % 2 == 1) {
            Image picture;
            if (cache.take("p" + std::to_string(i - 1), stamp(i - 1), picture)) {
                Image direct;
                ASSERT_TRUE(
                    decodePng(pngs[size_t(i - 1)].data(), pngs[size_t(i - 1)].size(), direct));
                ASSERT_EQ(picture.byteCount(), direct.byteCount());
                EXPECT_EQ(0, std::memcmp(picture.pixels(), direct.pixels(), direct.byteCount()));
                ++served;
            }
        }
    }
    if (worker) worker->join();
    EXPECT_EQ(cache.served(), uint64_t(served));
}

// Frames as the window's movie texture takes them: the newest one held for the main
// thread, the older one released on whichever thread replaces it.
class HeldFrames final : public platform::GstMovie::FrameListener {
  public:
    void frameArrived(platform::GstMovie::Picture picture) override {
        std::lock_guard lock(mutex_);
        latest_ = std::move(picture);
        ++arrived_;
    }
    // The main thread reads the newest frame's first plane; how many frames came.
    int readLatest(int32_t width, int32_t height, uint64_t& sum) {
        platform::GstMovie::Picture picture;
        int arrived = 0;
        {
            std::lock_guard lock(mutex_);
            picture = std::move(latest_);
            arrived = arrived_;
        }
        picture.read(width, height, [&](const platform::GstMovie::Planes& planes) {
            for (int32_t x = 0; x < width; ++x)
                sum += planes.data[0][x];
        });
        return arrived;
    }

  private:
    std::mutex mutex_;
    platform::GstMovie::Picture latest_;
    int arrived_ = 0;
};

TEST(Threads, AMoviesFramesArriveOnGStreamersThreadAndTheMainThreadReadsThem) {
    // The build puts the movie module beside the tests; only GStreamer may be lacking.
    ASSERT_FALSE(platform::modulePath("gstreamer").empty());
    std::string why;
    if (!platform::gstMoviesAvailable(&why)) GTEST_SKIP() << why;
    test::TempDir dir;
    const std::string path = dir.path() + "bars.ogv";
    ASSERT_TRUE(test::writeTestMovie(path, {"smpte", 160, 120, 10, 20, false}, why)) << why;
    HeldFrames frames;
    const auto made = platform::makeGstMovie(platform::GstMovie::Pace::RealTime, &frames, &why);
    ASSERT_TRUE(made) << why;
    platform::GstMovie& movie = *made;
    ASSERT_TRUE(movie.open(path, 160, 120, why)) << why;
    movie.play();
    uint64_t sum = 0;
    int arrived = 0;
    EXPECT_TRUE(within10s([&] {
        arrived = frames.readLatest(160, 120, sum);
        return movie.pollBus() != platform::GstMovie::Status::Playing;
    }));
    movie.close();
    EXPECT_GT(arrived, 0);
    EXPECT_GT(sum, 0u);
}

} // namespace
} // namespace velmira
