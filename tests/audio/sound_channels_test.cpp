// The four channels and the music stream on the headless platform: a real sound device on
// the headless output, the streaming thread in lockstep with the virtual clock, and sounds
// the tests encode themselves into a game archive.
#include "audio/sound_channels.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <stdexcept>

#include "audio/ogg_decoder.h"
#include "audio/static_sound_cache.h"
#include "platform/encoding.h"
#include "platform/headless/headless_platform.h"
#include "resource/archive.h"
#include "resource/preferences.h"
#include "resource/record_container.h"
#include "support/audio_rig.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"

namespace velmira {
namespace {

using Bytes = std::vector<uint8_t>;
using test::slice;

test::OggTone tone(int channels, long rate, double seconds,
                   std::vector<std::pair<std::string, std::string>> comments = {}) {
    test::OggTone t;
    t.channels = channels;
    t.rate = rate;
    t.frames = static_cast<int64_t>(seconds * static_cast<double>(rate));
    t.comments = std::move(comments);
    return t;
}

// A tone at a bit rate that spreads even a short sound over several pages, as a file
// whose length is faked needs.
test::OggTone paged(test::OggTone t) {
    t.noise = 0.2;
    t.quality = 1.0f;
    return t;
}

// The game's sounds, encoded once for the whole program.
const std::vector<ArchiveMember>& soundMembers() {
    static const std::vector<ArchiveMember> members = {
        {"env\\rain.ogg", test::encodeOggTone(tone(1, 44100, 2))},
        {"env\\wind.ogg", test::encodeOggTone(tone(2, 22050, 1))},
        {"se\\click.ogg", test::encodeOggTone(tone(1, 44100, 0.2))},
        {"voice\\v\\a01.ogg", test::encodeOggTone(tone(1, 44100, 1))},
        {"voice\\v\\a02.ogg", test::encodeOggTone(tone(2, 22050, 1))},
        // Eight seconds looping between frames 44100 and 300000: a refill (220500 frames)
        // is shorter than the loop, so the stream never leaves a gap.
        {"bgm\\theme.ogg",
         test::encodeOggTone(tone(1, 44100, 8, {{"start", "44100"}, {"end", "300000"}}))},
        {"bgm\\short.ogg", test::encodeOggTone(tone(1, 44100, 1))},
        {"bgm\\other.ogg", test::encodeOggTone(tone(2, 44100, 3))},
        // A second of sound whose last page claims three.
        {"se\\claims.ogg",
         test::withFakedLength(test::encodeOggTone(paged(tone(1, 44100, 1))), 132300)},
        // Sounds that open but cannot be played.
        {"se\\eight.ogg", test::encodeOggTone(tone(8, 44100, 0.1))},
        {"bgm\\eight.ogg", test::encodeOggTone(tone(8, 44100, 0.1))},
        {"voice\\v\\slow.ogg", test::withRate(test::encodeOggTone(tone(1, 44100, 0.1)), 1)},
        {"env\\endless.ogg", test::withFakedLength(test::encodeOggTone(paged(tone(1, 44100, 0.2))),
                                                   SoundBuffer::kMaxBytes / 2 + 1)},
        {"se\\none.ogg", test::withFakedLength(test::encodeOggTone(paged(tone(1, 44100, 0.2))), 0)},
    };
    return members;
}

const Bytes& memberBytes(std::string_view name) {
    for (const ArchiveMember& m : soundMembers())
        if (m.name == name) return m.data;
    throw std::runtime_error("no member " + std::string(name));
}

// The whole content of a buffer (through lock, which hands out what it holds).
Bytes contentOf(SoundBuffer& buffer) {
    SoundBuffer::Region first, second;
    EXPECT_TRUE(buffer.lock(0, buffer.size(), first, second));
    Bytes out(first.data, first.data + first.bytes);
    if (second.data) out.insert(out.end(), second.data, second.data + second.bytes);
    buffer.unlock();
    return out;
}

class SoundChannelsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(game_.addArchive("sound.dat", 1, soundMembers()));
        archives_.setDataFolder(game_.dataFolder());
        ASSERT_TRUE(archives_.mountAll());
        ASSERT_TRUE(device_.open());
        channels_ = std::make_unique<SoundChannels>(&device_, archives_, preferences_,
                                                    platform_.clock(), platform_.threads());
        channels_->applyPreferences();
    }
    void TearDown() override { channels_.reset(); }

    void advance(uint32_t ms) { platform_.clock().advance(ms); }
    uint32_t now() { return platform_.clock().now(); }

    test::TempGame game_;
    Trace trace_;
    ArchiveIndex archives_{"/nonexistent/", trace_};
    UserPreferences preferences_;
    platform::HeadlessPlatform platform_;
    SoundDevice device_{platform_.audioOutput()};
    std::unique_ptr<SoundChannels> channels_;
};

TEST_F(SoundChannelsTest, AmbientSameNameGoesOnAnotherSwitchesEmptyStopsAndForgets) {
    ASSERT_TRUE(channels_->playEnv("rain.ogg"));
    EXPECT_TRUE(channels_->envPlaying());
    advance(1500);
    SoundBuffer* rain = channels_->buffer(SoundChannel::Env);
    ASSERT_NE(rain, nullptr);
    EXPECT_TRUE(rain->looping());
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(rain->currentPosition(play, write));
    EXPECT_GT(play, 100000u); // about 1.5 s of mono in

    // The same name in another case: not restarted.
    EXPECT_TRUE(channels_->playEnv("RAIN.OGG"));
    EXPECT_EQ(channels_->buffer(SoundChannel::Env), rain);
    uint32_t playAfter = 0;
    ASSERT_TRUE(rain->currentPosition(playAfter, write));
    EXPECT_EQ(playAfter, play);
    EXPECT_EQ(channels_->nameEnv(), "rain.ogg");

    // A looping ambient sound is still playing after its end.
    advance(1000);
    EXPECT_TRUE(channels_->envPlaying());

    // Another name switches.
    EXPECT_TRUE(channels_->playEnv("wind.ogg"));
    ASSERT_NE(channels_->buffer(SoundChannel::Env), nullptr);
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->format().rate, 22050);
    EXPECT_EQ(channels_->nameEnv(), "wind.ogg");

    // Empty: stops and leaves nothing to resume.
    EXPECT_TRUE(channels_->playEnv(""));
    EXPECT_FALSE(channels_->envPlaying());
    EXPECT_EQ(channels_->buffer(SoundChannel::Env), nullptr);
    EXPECT_EQ(channels_->nameEnv(), "");
    channels_->resumeEnv();
    EXPECT_FALSE(channels_->envPlaying());

    // A sound that cannot be played is still remembered, for a save.
    EXPECT_FALSE(channels_->playEnv("missing.ogg"));
    EXPECT_EQ(channels_->nameEnv(), "missing.ogg");
}

TEST_F(SoundChannelsTest, ChannelSwitchesAndVolumes) {
    ASSERT_TRUE(channels_->playEnv("rain.ogg"));
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->volume(), -602); // the default 50

    // Off keeps the ambient name; on plays it again.
    channels_->setChannel(SoundChannel::Env, false, 50);
    EXPECT_FALSE(channels_->envPlaying());
    EXPECT_EQ(channels_->nameEnv(), "rain.ogg");
    EXPECT_TRUE(channels_->playEnv("wind.ogg")); // remembered only while off
    EXPECT_EQ(channels_->buffer(SoundChannel::Env), nullptr);
    channels_->setChannel(SoundChannel::Env, true, 10);
    EXPECT_TRUE(channels_->envPlaying());
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->format().rate, 22050);
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->volume(), -2000);

    // Volume 0 is silence while the channel stays on.
    channels_->setChannel(SoundChannel::Env, true, 0);
    EXPECT_TRUE(channels_->envPlaying());
    EXPECT_TRUE(channels_->channelOn(SoundChannel::Env));
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->volume(), -10000);

    // The preferences, applied as the configuration dialog closes.
    preferences_.seOn = false;
    preferences_.voiceVolume = 100;
    preferences_.envOn = false;
    preferences_.bgmVolume = 1;
    channels_->applyPreferences();
    EXPECT_FALSE(channels_->channelOn(SoundChannel::Se));
    EXPECT_EQ(channels_->channelVolume(SoundChannel::Voice), 100);
    EXPECT_FALSE(channels_->envPlaying());
    EXPECT_EQ(channels_->nameEnv(), "wind.ogg");
    EXPECT_EQ(channels_->channelVolume(SoundChannel::Bgm), 1);
}

TEST_F(SoundChannelsTest, EffectsAndVoicesPlayOnceAndAreReleasedEachTurn) {
    ASSERT_TRUE(channels_->playSe("click.ogg"));
    SoundBuffer* click = channels_->buffer(SoundChannel::Se);
    ASSERT_NE(click, nullptr);
    EXPECT_EQ(click->size(), 0.2 * 44100 * 2);
    EXPECT_TRUE(click->playing());
    EXPECT_FALSE(click->looping());
    advance(400);
    EXPECT_FALSE(click->playing()); // finished, still held until the next turn
    EXPECT_EQ(channels_->buffer(SoundChannel::Se), click);

    ASSERT_TRUE(channels_->playVoice("v\\a01.ogg"));
    EXPECT_TRUE(channels_->voicePlaying());
    advance(300);
    // A second voice cuts the first.
    ASSERT_TRUE(channels_->playVoice("v\\a02.ogg"));
    EXPECT_EQ(channels_->buffer(SoundChannel::Voice)->format().channels, 2);
    EXPECT_TRUE(channels_->voicePlaying());

    channels_->releaseEffectsAndVoice();
    EXPECT_EQ(channels_->buffer(SoundChannel::Se), nullptr);
    EXPECT_EQ(channels_->buffer(SoundChannel::Voice), nullptr);
    EXPECT_FALSE(channels_->voicePlaying());

    EXPECT_FALSE(channels_->playSe("missing.ogg"));
    EXPECT_FALSE(channels_->playSe(""));
    // Switched off: nothing plays, and that is no failure.
    channels_->setChannel(SoundChannel::Voice, false, 50);
    EXPECT_TRUE(channels_->playVoice("v\\a01.ogg"));
    EXPECT_FALSE(channels_->voicePlaying());
}

TEST_F(SoundChannelsTest, AStaticSoundIsDecodedWholeAndSilentUpToTheLengthItClaims) {
    ASSERT_TRUE(channels_->playSe("claims.ogg"));
    SoundBuffer* se = channels_->buffer(SoundChannel::Se);
    ASSERT_NE(se, nullptr);
    EXPECT_EQ(se->size(), 132300u * 2);
    se->stop();
    const Bytes reference = test::decodeOggReference(memberBytes("se\\claims.ogg"));
    ASSERT_GT(reference.size(), 80000u);
    ASSERT_LT(reference.size(), 100000u);
    const Bytes content = contentOf(*se);
    EXPECT_EQ(slice(content, 0, reference.size()), reference);
    EXPECT_EQ(slice(content, reference.size(), content.size()),
              Bytes(content.size() - reference.size(), 0));
}

TEST_F(SoundChannelsTest, AStaticSoundPlayedAgainIsFilledFromWhatWasDecoded) {
    // The same bytes under any name, on any static channel, are decoded once; a sound that
    // claims more than it holds comes back with the same silence after it.
    const std::pair<SoundChannel, const char*> plays[] = {
        {SoundChannel::Se, "claims.ogg"}, {SoundChannel::Voice, "v\\a01.ogg"},
        {SoundChannel::Se, "claims.ogg"}, {SoundChannel::Voice, "v\\a01.ogg"},
        {SoundChannel::Env, "rain.ogg"},  {SoundChannel::Env, ""},
        {SoundChannel::Env, "rain.ogg"},
    };
    std::map<std::string, Bytes> heard;
    for (const auto& [channel, name] : plays) {
        const bool played = channel == SoundChannel::Se      ? channels_->playSe(name)
                            : channel == SoundChannel::Voice ? channels_->playVoice(name)
                                                             : channels_->playEnv(name);
        ASSERT_TRUE(played) << name;
        SoundBuffer* buffer = channels_->buffer(channel);
        if (!*name) continue;
        ASSERT_NE(buffer, nullptr) << name;
        EXPECT_TRUE(buffer->playing()) << name;
        buffer->stop();
        const Bytes content = contentOf(*buffer);
        const auto [first, added] = heard.emplace(name, content);
        if (!added) {
            EXPECT_EQ(content, first->second) << name;
        }
    }
    EXPECT_EQ(channels_->staticSounds().decoded(), 3u);
    EXPECT_EQ(channels_->staticSounds().served(), 3u);
    const Bytes reference = test::decodeOggReference(memberBytes("se\\claims.ogg"));
    EXPECT_EQ(slice(heard["claims.ogg"], 0, reference.size()), reference);
    EXPECT_EQ(heard["claims.ogg"].size(), 132300u * 2);
    // What is kept is what the streams filled, not the silence claimed after it.
    EXPECT_EQ(channels_->staticSounds().bytes(), reference.size() + 44100 * 2 + 2 * 44100 * 2);
}

TEST_F(SoundChannelsTest, AFileChangedUnderItsNameIsDecodedAgain) {
    const auto write = [this](const Bytes& bytes) {
        game_.writeFile("data/se/loose.ogg", std::string(bytes.begin(), bytes.end()));
    };
    for (const char* member : {"se\\click.ogg", "voice\\v\\a02.ogg", "se\\click.ogg"}) {
        write(memberBytes(member));
        ASSERT_TRUE(channels_->playSe("loose.ogg"));
        SoundBuffer* se = channels_->buffer(SoundChannel::Se);
        se->stop();
        EXPECT_EQ(contentOf(*se), test::decodeOggReference(memberBytes(member))) << member;
    }
    // The third file is the first again.
    EXPECT_EQ(channels_->staticSounds().decoded(), 2u);
    EXPECT_EQ(channels_->staticSounds().served(), 1u);
}

TEST(StaticSoundCacheTest, TheLeastRecentlyUsedSoundsGiveWayAndOneAboveTheBudgetIsNotKept) {
    Trace trace;
    ArchiveIndex archives("/nonexistent/", trace);
    test::PulledOutput output(44100);
    SoundDevice device(&output);
    ASSERT_TRUE(device.open());
    const Bytes& click = memberBytes("se\\click.ogg");     // 17640 bytes of PCM
    const Bytes& voice = memberBytes("voice\\v\\a01.ogg"); // 88200
    const uint64_t clickBytes = 17640, voiceBytes = 88200;
    StaticSoundCache cache(voiceBytes + clickBytes - 1);
    const auto play = [&](const Bytes& file) {
        OggDecoder decoder(archives);
        EXPECT_TRUE(decoder.openBytes(file.data(), file.size()));
        SoundRefusal why = SoundRefusal::None;
        std::unique_ptr<SoundBuffer> buffer = cache.buffer(device, decoder, why);
        EXPECT_NE(buffer, nullptr);
        return buffer ? contentOf(*buffer) : Bytes{};
    };
    const Bytes clickHeard = play(click);
    EXPECT_EQ(play(click), clickHeard);
    EXPECT_EQ(cache.bytes(), clickBytes);
    play(voice); // the click gives way
    EXPECT_EQ(cache.bytes(), voiceBytes);
    EXPECT_EQ(play(click), clickHeard); // decoded again; the voice gives way
    EXPECT_EQ(cache.bytes(), clickBytes);
    play(click);
    EXPECT_EQ(cache.decoded(), 3u);
    EXPECT_EQ(cache.served(), 2u);

    // A sound larger than the whole budget plays, decoded each time, and is not kept.
    StaticSoundCache small(voiceBytes - 1);
    for (int i = 0; i < 2; ++i) {
        OggDecoder decoder(archives);
        ASSERT_TRUE(decoder.openBytes(voice.data(), voice.size()));
        SoundRefusal why = SoundRefusal::None;
        std::unique_ptr<SoundBuffer> buffer = small.buffer(device, decoder, why);
        ASSERT_NE(buffer, nullptr);
        EXPECT_EQ(contentOf(*buffer), test::decodeOggReference(voice));
    }
    EXPECT_EQ(small.decoded(), 2u);
    EXPECT_EQ(small.bytes(), 0u);
}

TEST_F(SoundChannelsTest, ASoundThatOpensButCannotPlayLeavesATraceLineAtMostOnceASecond) {
    // The sound's lines (a missing file is the archive's to report).
    std::vector<std::string> lines;
    trace_.setSink([&lines](std::string_view sjis) {
        std::string line = platform::sjisToUtf8(sjis);
        if (line.starts_with("音声")) lines.push_back(std::move(line));
    });
    struct Case {
        SoundChannel channel;
        const char* name;
        const char* line;
    };
    const Case cases[] = {
        {SoundChannel::Se, "eight.ogg",
         "音声『se\\eight.ogg』を再生できません（チャンネル数は1か2まで）: 8チャンネル、44100Hz、"
         "4410フレーム"},
        {SoundChannel::Voice, "v\\slow.ogg",
         "音声『voice\\v\\slow.ogg』を再生できません（周波数は1000Hzから192000Hzまで）: "
         "1チャンネル、1Hz、4410フレーム"},
        {SoundChannel::Env, "endless.ogg",
         "音声『env\\endless.ogg』を再生できません（PCMが64MiBを超える）: 1チャンネル、44100Hz、"
         "33554433フレーム"},
        {SoundChannel::Bgm, "eight.ogg",
         "音声『bgm\\eight.ogg』を再生できません（チャンネル数は1か2まで）: 8チャンネル、44100Hz、"
         "4410フレーム"},
    };
    auto play = [this](SoundChannel channel, const char* name) {
        switch (channel) {
        case SoundChannel::Se:
            return channels_->playSe(name);
        case SoundChannel::Voice:
            return channels_->playVoice(name);
        case SoundChannel::Env:
            return channels_->playEnv(name);
        case SoundChannel::Bgm:
            return channels_->playBgm(name, true);
        }
        return true;
    };
    // Each channel writes its own line; retried at once, none writes another.
    for (int round = 0; round < 3; ++round) {
        for (const Case& c : cases) {
            EXPECT_FALSE(play(c.channel, c.name)) << c.name;
            EXPECT_EQ(channels_->buffer(c.channel), nullptr) << c.name;
        }
    }
    ASSERT_EQ(lines.size(), std::size(cases));
    for (size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(lines[i], cases[i].line);
    EXPECT_EQ(platform_.clock().liveThreads(), 0u);
    // A refused sound is refused again each time, never kept.
    EXPECT_EQ(channels_->staticSounds().decoded(), 0u);
    EXPECT_EQ(channels_->staticSounds().bytes(), 0u);

    // A second later a refusal is written again.
    advance(SoundRefusalTrace::kQuietMs - 1);
    EXPECT_FALSE(channels_->playSe("none.ogg"));
    EXPECT_EQ(lines.size(), std::size(cases));
    advance(1);
    EXPECT_FALSE(channels_->playSe("none.ogg"));
    ASSERT_EQ(lines.size(), std::size(cases) + 1);
    EXPECT_EQ(lines.back(), "音声『se\\none.ogg』を再生できません（サンプルがない）: "
                            "1チャンネル、44100Hz、0フレーム");

    // A file that does not open is no refusal.
    advance(SoundRefusalTrace::kQuietMs);
    EXPECT_FALSE(channels_->playSe("missing.ogg"));
    EXPECT_EQ(lines.size(), std::size(cases) + 1);
}

TEST_F(SoundChannelsTest, FilesTheDecoderCannotOpenAreTracedToo) {
    std::vector<std::string> lines;
    trace_.setSink(
        [&lines](std::string_view sjis) { lines.push_back(platform::sjisToUtf8(sjis)); });
    game_.writeFile("data/se/noise.ogg", std::string(4096, 'Z'));
    const Bytes chain = test::chainedOgg(memberBytes("se\\click.ogg"), kMaxOggStreams + 1);
    game_.writeFile("data/env/chain.ogg", std::string(chain.begin(), chain.end()));
    game_.writeFile("data/bgm/empty.ogg", "");
    // Above the limit, holding nothing on disk: refused before anything is read.
    game_.writeFile("data/voice/huge.ogg", "");
    std::filesystem::resize_file(game_.dir() + "data/voice/huge.ogg",
                                 uint64_t{kMaxOggFileBytes} + 1);

    EXPECT_FALSE(channels_->playSe("noise.ogg"));
    EXPECT_FALSE(channels_->playEnv("chain.ogg"));
    EXPECT_FALSE(channels_->playBgm("empty.ogg", true));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines[0], "音声『se\\noise.ogg』を再生できません（Ogg Vorbisではない）");
    EXPECT_EQ(lines[1], "音声『env\\chain.ogg』を再生できません（論理ストリームが256を超える）");
    EXPECT_EQ(lines[2], "音声『bgm\\empty.ogg』を再生できません（Ogg Vorbisではない）");
    // A file above the limit gets the diagnostic of every member too large for its kind.
    EXPECT_FALSE(channels_->playVoice("huge.ogg"));
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_NE(lines[3].find("サイズが上限を超える"), std::string::npos) << lines[3];
    EXPECT_NE(lines[3].find("voice\\huge.ogg"), std::string::npos) << lines[3];
    EXPECT_EQ(platform_.clock().liveThreads(), 0u);
}

TEST_F(SoundChannelsTest, MusicStreamsHalfByHalfThroughItsLoop) {
    // What the stream must play: the same decoder, asked the same way (the whole ring,
    // then one half per refill).
    OggDecoder reference(archives_);
    ASSERT_TRUE(reference.open("bgm", "theme.ogg"));
    reference.setLoop(true);
    Bytes expected(MusicStream::kBufferBytes + 2 * MusicStream::kHalfBytes);
    reference.decode(expected.data(), MusicStream::kBufferBytes);
    reference.decode(expected.data() + MusicStream::kBufferBytes, MusicStream::kHalfBytes);
    reference.decode(expected.data() + MusicStream::kBufferBytes + MusicStream::kHalfBytes,
                     MusicStream::kHalfBytes);
    constexpr uint32_t kHalf = MusicStream::kHalfBytes;

    channels_->setChannel(SoundChannel::Bgm, true, 100);
    ASSERT_TRUE(channels_->playBgm("theme.ogg", true));
    EXPECT_TRUE(channels_->bgmPlaying());
    SoundBuffer* ring = channels_->buffer(SoundChannel::Bgm);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->size(), MusicStream::kBufferBytes);
    EXPECT_EQ(ring->volume(), 0);
    EXPECT_EQ(contentOf(*ring), slice(expected, 0, MusicStream::kBufferBytes));

    // A half of mono 44.1 kHz lasts 5 s: once the write cursor is in the second half, the
    // first one holds what follows the second.
    advance(7000);
    Bytes now = contentOf(*ring);
    EXPECT_EQ(slice(now, 0, kHalf), slice(expected, 2 * kHalf, kHalf));
    EXPECT_EQ(slice(now, kHalf, kHalf), slice(expected, kHalf, kHalf));
    advance(5000);
    now = contentOf(*ring);
    EXPECT_EQ(slice(now, kHalf, kHalf), slice(expected, 3 * kHalf, kHalf));

    // Asking for the music that plays changes nothing.
    EXPECT_TRUE(channels_->playBgm("THEME.OGG", false));
    EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), ring);
    EXPECT_TRUE(channels_->loopBgm());
}

TEST_F(SoundChannelsTest, MusicPlayedAgainFromMemoryIsWhatDecodingItPlays) {
    // The same plays by a stream that keeps what it decoded, one that keeps nothing, and
    // one whose budget is just below the looping track, each on a device and clock of its
    // own: played, looped, started again, resumed at a saved position, a file changed under
    // its name. The rings and positions are the same at every step.
    const auto write = [this](const char* member) {
        const Bytes& bytes = memberBytes(member);
        game_.writeFile("data/bgm/loose.ogg", std::string(bytes.begin(), bytes.end()));
    };
    struct Heard {
        std::vector<std::pair<int64_t, size_t>> steps; // position, hash of the ring
        uint64_t kept = 0, served = 0;
    };
    const auto listen = [&](uint64_t budget) {
        Heard heard;
        platform::HeadlessPlatform platform;
        SoundDevice device(platform.audioOutput());
        EXPECT_TRUE(device.open());
        MusicStream music(&device, archives_, platform.clock(), platform.threads(), budget);
        const auto note = [&] {
            const Bytes ring = contentOf(*music.buffer());
            heard.steps.emplace_back(music.position(),
                                     std::hash<std::string_view>{}(std::string_view(
                                         reinterpret_cast<const char*>(ring.data()), ring.size())));
        };
        const auto play = [&](const char* name, bool loop, int64_t from, uint32_t ms) {
            EXPECT_TRUE(music.start(name, loop, from)) << name;
            if (!music.buffer()) return;
            note();
            for (uint32_t t = 0; t < ms; t += 900) {
                platform.clock().advance(900);
                note();
            }
        };
        play("theme.ogg", true, 0, 20000); // through its loop end three times
        const int64_t saved = music.position();
        play("theme.ogg", true, 0, 7000);
        play("theme.ogg", true, saved, 14000);
        play("short.ogg", false, 0, 3000);
        play("short.ogg", false, 0, 3000);
        write("bgm\\other.ogg");
        play("loose.ogg", true, 0, 6000);
        write("env\\wind.ogg");
        play("loose.ogg", true, 0, 6000);
        play("loose.ogg", true, 0, 6000);
        music.close();
        heard.kept = music.pcmCache().kept();
        heard.served = music.pcmCache().served();
        return heard;
    };
    const uint64_t themeBytes = 300000 * 2; // up to its loop end
    const Heard plain = listen(0);
    EXPECT_EQ(plain.steps.size(), 84u);
    EXPECT_EQ(plain.kept, 0u);
    EXPECT_EQ(plain.served, 0u);
    const Heard cached = listen(MusicPcmCache::kDefaultBudget);
    EXPECT_EQ(cached.steps, plain.steps);
    // theme, short, other and the changed loose file were decoded once each, and played
    // again from memory four times.
    EXPECT_EQ(cached.kept, 4u);
    EXPECT_EQ(cached.served, 4u);
    const Heard small = listen(themeBytes - 1); // keeps everything but the theme
    EXPECT_EQ(small.steps, plain.steps);
    EXPECT_EQ(small.kept, 3u);
    EXPECT_EQ(small.served, 2u);
}

TEST_F(SoundChannelsTest, MusicWithoutLoopEndsInSilenceAndStillPlays) {
    ASSERT_TRUE(channels_->playBgm("short.ogg", false));
    EXPECT_FALSE(channels_->loopBgm());
    advance(6000); // past the end and past a refill
    EXPECT_TRUE(channels_->bgmPlaying());
    const Bytes ring = contentOf(*channels_->buffer(SoundChannel::Bgm));
    EXPECT_EQ(Bytes(ring.begin() + 44100 * 2, ring.end()), Bytes(ring.size() - 44100 * 2, 0));
}

TEST_F(SoundChannelsTest, SwitchingMusicOffKeepsItsNameAndOnRestartsIt) {
    ASSERT_TRUE(channels_->playBgm("other.ogg", true));
    advance(3000);
    channels_->setChannel(SoundChannel::Bgm, false, 50);
    EXPECT_FALSE(channels_->bgmPlaying());
    EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), nullptr);
    EXPECT_EQ(channels_->nameBgm(), "other.ogg");

    // Started while off: remembered, not played.
    EXPECT_TRUE(channels_->playBgm("theme.ogg", false));
    EXPECT_FALSE(channels_->bgmPlaying());
    EXPECT_EQ(channels_->nameBgm(), "theme.ogg");

    channels_->setChannel(SoundChannel::Bgm, true, 50);
    EXPECT_TRUE(channels_->bgmPlaying());
    SoundBuffer* ring = channels_->buffer(SoundChannel::Bgm);
    ASSERT_NE(ring, nullptr);
    EXPECT_EQ(ring->volume(), -602);
    // From the beginning of the stream.
    OggDecoder reference(archives_);
    ASSERT_TRUE(reference.open("bgm", "theme.ogg"));
    Bytes start(MusicStream::kBufferBytes);
    reference.decode(start.data(), MusicStream::kBufferBytes);
    EXPECT_EQ(contentOf(*ring), start);

    // An empty name fails and changes nothing.
    EXPECT_FALSE(channels_->playBgm("", true));
    EXPECT_TRUE(channels_->bgmPlaying());
    EXPECT_EQ(channels_->nameBgm(), "theme.ogg");
}

TEST_F(SoundChannelsTest, FadeLastsTenSecondsFromFullVolumeAndForgetsTheName) {
    struct Case {
        int32_t volume;
        uint32_t lastsMs; // until the level passes -100 dB
    };
    for (const Case c : {Case{100, 10000}, Case{50, 9398}}) {
        SCOPED_TRACE(c.volume);
        channels_->setChannel(SoundChannel::Bgm, true, c.volume);
        ASSERT_TRUE(channels_->playBgm("theme.ogg", true));
        advance(1000);
        channels_->fadeBgm();
        EXPECT_EQ(channels_->nameBgm(), "");
        EXPECT_FALSE(channels_->bgmPlaying());
        SoundBuffer* ring = channels_->buffer(SoundChannel::Bgm);
        ASSERT_NE(ring, nullptr);

        advance(5000);
        EXPECT_LE(ring->volume(), volumeToAttenuation(c.volume) - 4900);
        EXPECT_GE(ring->volume(), volumeToAttenuation(c.volume) - 5000);
        // A fade already under way is not restarted.
        channels_->fadeBgm();
        advance(c.lastsMs - 5000 - 60);
        EXPECT_TRUE(ring->playing());
        advance(170); // the thread looks every 100 ms
        EXPECT_FALSE(ring->playing());
        EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), ring); // allocated until stopped

        // Nothing to resume; the same music starts again when asked.
        channels_->resumeBgm();
        EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), nullptr);
        ASSERT_TRUE(channels_->playBgm("theme.ogg", true));
        EXPECT_TRUE(channels_->bgmPlaying());
        channels_->stopBgm(KeepName::No);
    }
}

TEST_F(SoundChannelsTest, AVolumeChangeDuringAFade) {
    // The stream re-evaluates a running fade from the new volume at once: -602 - 2000.
    {
        MusicStream music(&device_, archives_, platform_.clock(), platform_.threads());
        music.setVolume(100);
        ASSERT_TRUE(music.start("theme.ogg", true));
        music.startFade();
        advance(2000);
        music.setVolume(50);
        ASSERT_NE(music.buffer(), nullptr);
        EXPECT_EQ(music.buffer()->volume(), -2602);
        EXPECT_TRUE(music.fading());
    }
    EXPECT_EQ(platform_.clock().liveThreads(), 0u);

    // Through the channel the fade has forgotten the name, so setting the channel finds
    // nothing to resume and ends the music.
    ASSERT_TRUE(channels_->playBgm("theme.ogg", true));
    channels_->fadeBgm();
    advance(2000);
    channels_->setChannel(SoundChannel::Bgm, true, 50);
    EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), nullptr);
}

TEST_F(SoundChannelsTest, StoppingTheMusicWhileItsThreadSleepsTakesAtMostARefillPeriod) {
    ASSERT_TRUE(channels_->playBgm("theme.ogg", true));
    advance(250); // the thread sleeps until 300
    const uint32_t before = now();
    channels_->stopBgm(KeepName::Yes);
    const uint32_t took = now() - before;
    EXPECT_LE(took, MusicStream::kRefillPeriodMs);
    EXPECT_EQ(channels_->buffer(SoundChannel::Bgm), nullptr);
    EXPECT_EQ(channels_->nameBgm(), "theme.ogg");
    EXPECT_EQ(platform_.clock().liveThreads(), 0u);
}

// A sound section as a save holds it: the three texts and the loop byte, in this order.
RecordContainer soundSection(SoundState state) {
    RecordContainer c;
    c.text("NameENV", state.nameEnv);
    c.text("NameBGM", state.nameBgm);
    c.text("PathVO", state.pathVo);
    uint8_t loop = state.loopBgm ? 1 : 0;
    c.u8("LoopBGM", loop);
    return c;
}

TEST_F(SoundChannelsTest, TheSaveSectionRestoresAmbientAndMusic) {
    channels_->setPathVo("v");
    ASSERT_TRUE(channels_->playEnv("rain.ogg"));
    ASSERT_TRUE(channels_->playBgm("other.ogg", false));
    ASSERT_TRUE(channels_->playVoice("v\\a01.ogg"));
    RecordContainer saved;
    channels_->record(saved);
    EXPECT_EQ(saved.bytes(), soundSection({"rain.ogg", "other.ogg", "v", false}).bytes());

    auto load = [&](const RecordContainer& written) {
        RecordContainer in = RecordContainer::forReading(written.bytes());
        channels_->record(in);
    };
    load(soundSection({"wind.ogg", "theme.ogg", "w", true}));
    EXPECT_FALSE(channels_->voicePlaying()); // voices and effects are not restored
    EXPECT_TRUE(channels_->envPlaying());
    EXPECT_EQ(channels_->buffer(SoundChannel::Env)->format().rate, 22050);
    EXPECT_TRUE(channels_->bgmPlaying());
    EXPECT_EQ(channels_->soundState(), (SoundState{"wind.ogg", "theme.ogg", "w", true}));

    // A section without sounds stops both; a missing one too (its texts read empty).
    load(soundSection({}));
    EXPECT_FALSE(channels_->envPlaying());
    EXPECT_FALSE(channels_->bgmPlaying());
    EXPECT_EQ(platform_.clock().liveThreads(), 0u);
    load(saved);
    EXPECT_TRUE(channels_->envPlaying());
    load(RecordContainer());
    EXPECT_FALSE(channels_->envPlaying());
    EXPECT_EQ(channels_->soundState(), (SoundState{"", "", "", false}));

    load(saved);
    channels_->shutdown();
    EXPECT_EQ(channels_->soundState(), (SoundState{"", "", "v", false}));
    EXPECT_FALSE(channels_->bgmPlaying());
}

TEST(SoundChannelsWithoutDevice, EveryPlayFailsSilentlyAndNamesAreKept) {
    test::TempGame game;
    ASSERT_TRUE(game.addArchive("sound.dat", 1, soundMembers()));
    Trace trace;
    ArchiveIndex archives(game.dataFolder(), trace);
    ASSERT_TRUE(archives.mountAll());
    UserPreferences preferences;
    platform::HeadlessOptions options;
    options.audio = false;
    platform::HeadlessPlatform platform(options);
    SoundDevice device(platform.audioOutput()); // no output: never available
    EXPECT_FALSE(device.open());
    for (SoundDevice* d : {static_cast<SoundDevice*>(nullptr), &device}) {
        SoundChannels channels(d, archives, preferences, platform.clock(), platform.threads());
        channels.applyPreferences();
        EXPECT_FALSE(channels.available());
        EXPECT_FALSE(channels.playSe("click.ogg"));
        EXPECT_FALSE(channels.playVoice("v\\a01.ogg"));
        EXPECT_FALSE(channels.playEnv("rain.ogg"));
        EXPECT_FALSE(channels.playBgm("theme.ogg", true));
        EXPECT_EQ(channels.nameEnv(), "rain.ogg");
        EXPECT_EQ(channels.nameBgm(), "theme.ogg");
        EXPECT_FALSE(channels.bgmPlaying());
        channels.fadeBgm();
        EXPECT_EQ(channels.nameBgm(), "");
        EXPECT_EQ(platform.clock().liveThreads(), 0u);
    }
}

} // namespace
} // namespace velmira
