// The mixer and its buffers on the headless sound output: what they play is recorded into
// a WAV file and measured there. A buffer started at virtual time 0, right after the
// device opened, is heard from recording frame kLatency on (the output takes that far
// ahead of what is heard).
#include "audio/sound_device.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <functional>
#include <numbers>

#include "platform/headless/headless_platform.h"
#include "resource/temp_dir.h"
#include "support/audio_rig.h"
#include "support/wav_file.h"

namespace velmira {
namespace {

using test::TempDir;
using test::WavFile;

// The headless output's delay in frames between what the mixer takes and what is heard (1024,
// about 23.2 ms at 44100 Hz). A sound started at virtual time 0 first shows up at this recording
// frame, so every check on the WAV is offset by it.
constexpr uint32_t kLatency = platform::HeadlessAudioOutput::kLatencyFrames;

// A headless platform recording into a WAV file, and a sound device open on it.
class Rig {
  public:
    // Members are built in declaration order (dir, platform, device), so the temporary folder
    // exists before its path goes to the platform, and the platform exists before the device takes
    // its audio output. Reordering the fields would break this.
    Rig() : platform(options(dir.path() + "out.wav")), device(platform.audioOutput()) {
        // A constructor cannot stop a test, so a failed open is only reported here. The test then
        // goes on and fails on its own checks later.
        EXPECT_TRUE(device.open());
    }

    // Only virtual time moves the headless output. At 44100 Hz each millisecond mixes and records
    // about 44.1 frames, so advance(50) accounts for 2205 frames.
    void advance(uint32_t ms) { platform.clock().advance(ms); }

    WavFile recording() {
        WavFile wav;
        std::string error;
        // The output is finished before the file is read so that the WAV on disk is complete.
        // Failures are reported without stopping, and an empty WavFile may come back.
        EXPECT_TRUE(platform.finishAudioOut(error)) << error;
        EXPECT_TRUE(test::readWav(dir.path() + "out.wav", wav, &error)) << error;
        return wav;
    }

    TempDir dir;
    platform::HeadlessPlatform platform;
    SoundDevice device;

  private:
    // Only the recording path is set; every other headless option keeps its default.
    static platform::HeadlessOptions options(std::string wav) {
        platform::HeadlessOptions o;
        o.audioOutPath = std::move(wav);
        return o;
    }
};

using SampleOf = std::function<int16_t(uint32_t frame, int channel)>;

// A buffer of the given format and length, filled through lock and unlock.
std::unique_ptr<SoundBuffer> makeBuffer(SoundDevice& device, PcmFormat format, uint32_t frames,
                                        const SampleOf& sample,
                                        BufferKind kind = BufferKind::Static) {
    // The byte size is frames times blockAlign: 2 bytes per mono frame and 4 per stereo frame for
    // these 16-bit formats. For example, 4410 mono frames become 8820 bytes.
    auto buffer = device.createBuffer(format, frames * format.blockAlign(), kind);
    if (!buffer) return nullptr;
    SoundBuffer::Region a, b;
    // Locking the whole buffer from offset 0 never wraps, so all samples land in region a and b
    // stays empty.
    if (!buffer->lock(0, buffer->size(), a, b)) return nullptr;
    // Samples are written as interleaved 16-bit values, channel 0 first within each frame.
    auto* out = reinterpret_cast<int16_t*>(a.data);
    for (uint32_t f = 0; f < frames; ++f)
        for (int c = 0; c < format.channels; ++c)
            out[f * format.channels + c] = sample(f, c);
    // Unlocking must come before play: a buffer still locked in place refuses to play.
    buffer->unlock();
    return buffer;
}

// Each sample is round(amplitude * sin(2*pi*hz*frame/rate)), the same on every channel. For
// example, 441 Hz at 44100 Hz repeats every 100 frames.
SampleOf sine(double hz, int32_t rate, double amplitude = 32767) {
    return [=](uint32_t frame, int) {
        return static_cast<int16_t>(
            std::lround(amplitude * std::sin(2 * std::numbers::pi * hz * frame / rate)));
    };
}

SampleOf constant(int16_t value) {
    return [=](uint32_t, int) { return value; };
}

// Recorded frames are interleaved stereo, so side c of frame f sits at index f*2+c. The value is
// widened to int32 so that abs(-32768) does not overflow.
int32_t peak(const WavFile& wav, size_t from, size_t to, int channel) {
    int32_t best = 0;
    for (size_t f = from; f < to; ++f)
        best = std::max(best, std::abs(int32_t{wav.samples[f * 2 + channel]}));
    return best;
}

// Rising zero crossings of the left side per second.
double frequency(const WavFile& wav, size_t from, size_t to) {
    // Each rising crossing marks one period. The count is scaled from the span's length to one
    // second; for example, 441 crossings over 44100 frames at 44100 Hz give 441 Hz.
    int crossings = 0;
    for (size_t f = from + 1; f < to; ++f)
        if (wav.left(f - 1) < 0 && wav.left(f) >= 0) ++crossings;
    return crossings * static_cast<double>(wav.rate) / static_cast<double>(to - from);
}

// Attenuation is in hundredths of a decibel, 2000*log10(volume/scale). 50 of 100 gives -6.02 dB,
// so -602; 99 rounds to -9. Volumes at or below 0 go to -10000, volumes above the scale go to 0,
// and a zero scale gives 0. With a scale of 100000, volume 2 gives -93.98 dB, so -9398.
TEST(VolumeLaw, PreferenceVolumesAsAttenuation) {
    struct Case {
        int32_t volume, scale, expected;
    };
    const Case cases[] = {
        {100, 100, 0},      {50, 100, -602},     {10, 100, -2000}, {1, 100, -4000},
        {0, 100, -10000},   {-3, 100, -10000},   {150, 100, 0},    {99, 100, -9},
        {5, 0, 0},          {1, 100000, -10000}, // -10000 exactly: below -9999
        {2, 100000, -9398},
    };
    for (const Case& c : cases)
        EXPECT_EQ(volumeToAttenuation(c.volume, c.scale), c.expected)
            << c.volume << " of " << c.scale;
    // Gains are 16.16 fixed point, so 65536 is unity. -602 gives 10^(-0.301)*65536, about 32770.
    // -10000 gives silence, and a positive value is held at unity.
    EXPECT_EQ(attenuationToGain(0), 65536);
    EXPECT_EQ(attenuationToGain(-602), 32770);
    EXPECT_EQ(attenuationToGain(-10000), 0);
    EXPECT_EQ(attenuationToGain(500), 65536);
}

TEST(SoundDevice, RefusesBuffersItCannotMake) {
    Rig rig;
    struct Case {
        PcmFormat format;
        uint32_t bytes;
    };
    // These cases are refused: channel counts 0 and 3, rates 999 and 192001, zero bytes, fewer
    // bytes than one stereo frame (4), and one mono frame beyond kMaxBytes.
    const Case refused[] = {
        {{0, 44100}, 4000},
        {{3, 44100}, 4000},
        {{2, 999}, 4000},
        {{2, 192001}, 4000},
        {{2, 44100}, 0},
        {{2, 44100}, 3}, // less than one frame
        {{1, 22050}, SoundBuffer::kMaxBytes + 2},
    };
    for (const Case& c : refused)
        EXPECT_EQ(rig.device.createBuffer(c.format, c.bytes, BufferKind::Static), nullptr)
            << c.format.channels << " channels, " << c.format.rate << " Hz, " << c.bytes;
    // An odd size is accepted but rounded down to whole 4-byte frames, so 4003 becomes 4000.
    auto odd = rig.device.createBuffer({2, 44100}, 4003, BufferKind::Static);
    ASSERT_NE(odd, nullptr);
    EXPECT_EQ(odd->size(), 4000u); // whole frames
    EXPECT_NE(rig.device.createBuffer({1, 1000}, SoundBuffer::kMaxBytes, BufferKind::Static),
              nullptr);

    // A device without an output cannot open, reports itself unavailable and makes no buffers.
    SoundDevice none(nullptr);
    EXPECT_FALSE(none.open());
    EXPECT_FALSE(none.available());
    EXPECT_EQ(none.createBuffer({2, 44100}, 4000, BufferKind::Static), nullptr);
}

TEST(Mixer, AttenuationScalesTheAmplitude) {
    struct Case {
        int32_t hundredthsDb;
        double factor;
    };
    // The expected factor is 10^(dB/20), so -602 gives 0.5 and -2000 gives 0.1. Each case needs a
    // fresh Rig because recording() finishes that rig's output.
    for (const Case c : {Case{0, 1.0}, Case{-602, 0.5}, Case{-2000, 0.1}, Case{-10000, 0.0}}) {
        Rig rig;
        auto tone = makeBuffer(rig.device, {2, 44100}, 44100, sine(441, 44100));
        ASSERT_NE(tone, nullptr);
        tone->setVolume(c.hundredthsDb);
        ASSERT_TRUE(tone->play(true));
        rig.advance(1000);
        const WavFile wav = rig.recording();
        // One second of virtual time at 44100 Hz records exactly 44100 frames.
        ASSERT_EQ(wav.frames(), 44100u);
        const double expected = 32767 * c.factor;
        // Peaks are measured only from kLatency on, because the frames before it are silence. The
        // tolerance is 1% plus half a step for rounding.
        for (int side : {0, 1})
            EXPECT_NEAR(peak(wav, kLatency, wav.frames(), side), expected, expected * 0.01 + 0.5)
                << c.hundredthsDb << " side " << side;
    }
}

TEST(Mixer, ResamplingKeepsTheFrequency) {
    struct Case {
        PcmFormat format;
        double hz;
    };
    const Case cases[] = {
        {{1, 22050}, 1000}, {{1, 11025}, 300}, {{2, 48000}, 1000}, {{2, 32000}, 2500}};
    for (const Case& c : cases) {
        Rig rig;
        // Each buffer holds one second at its own rate and loops. The output records 2 s at 44100
        // Hz, so every case is resampled before mixing except where the rate already matches.
        auto tone = makeBuffer(rig.device, c.format, static_cast<uint32_t>(c.format.rate),
                               sine(c.hz, c.format.rate));
        ASSERT_NE(tone, nullptr);
        ASSERT_TRUE(tone->play(true));
        rig.advance(2000);
        const WavFile wav = rig.recording();
        const size_t from = kLatency, to = wav.frames();
        EXPECT_NEAR(frequency(wav, from, to), c.hz, c.hz * 0.005) << c.format.rate;
        // Interpolation between samples may shave the tops a little.
        EXPECT_NEAR(peak(wav, from, to, 0), 32767, 32767 * 0.02) << c.format.rate;
        // A mono buffer is mixed equally into both sides, so left and right must match on every
        // frame.
        if (c.format.channels == 1) {
            for (size_t f = from; f < to; ++f)
                ASSERT_EQ(wav.left(f), wav.right(f)) << "mono goes to both sides, frame " << f;
        }
    }
}

TEST(Mixer, SidesStayApartSumsAddAndTheTotalIsClipped) {
    Rig rig;
    auto stereo = makeBuffer(rig.device, {2, 44100}, 4410,
                             [](uint32_t, int c) { return int16_t(c == 0 ? 1000 : -2000); });
    auto loud = makeBuffer(rig.device, {1, 44100}, 4410, constant(32000));
    auto louder = makeBuffer(rig.device, {1, 44100}, 4410, constant(32000));
    ASSERT_TRUE(stereo && loud && louder);
    ASSERT_TRUE(stereo->play(false));
    rig.advance(50);
    ASSERT_TRUE(loud->play(false));
    ASSERT_TRUE(louder->play(false));
    rig.advance(200);
    const WavFile wav = rig.recording();
    // At 50 ms, 50*44.1 = 2205 frames have been taken, so the loud pair is first heard 2205 frames
    // after the stereo buffer.
    const size_t both = kLatency + 2205; // 50 ms in: the loud pair joins
    EXPECT_EQ(wav.left(kLatency), 1000);
    EXPECT_EQ(wav.right(kLatency), -2000);
    EXPECT_EQ(wav.left(both - 1), 1000);
    EXPECT_EQ(wav.left(both), 32767);  // 1000 + 2 * 32000, clipped
    EXPECT_EQ(wav.right(both), 32767); // -2000 + 64000
    // The stereo buffer's last frame is kLatency+4409. From kLatency+4410 on, only the loud pair
    // is heard: 64000 on each side, clipped to 32767.
    EXPECT_EQ(wav.left(kLatency + 4410), 32767);
    EXPECT_EQ(wav.right(kLatency + 4410), 32767); // the stereo buffer has ended
    EXPECT_EQ(wav.left(both + 4410), 0);          // all three ended
}

TEST(SoundBuffer, AStaticBufferStopsWhenItsEndIsHeard) {
    Rig rig;
    auto blip = makeBuffer(rig.device, {1, 44100}, 4410, constant(5000)); // 100 ms
    ASSERT_NE(blip, nullptr);
    ASSERT_TRUE(blip->play(false));
    rig.advance(100);
    // Every frame is mixed, the last ones are still on their way to the speaker.
    EXPECT_TRUE(blip->playing());
    // 123 ms is 5424 frames. The blip's last frame is heard at 4409+1024 = 5433, so the buffer is
    // still playing.
    rig.advance(23); // 1014 frames: 10 short of the latency
    EXPECT_TRUE(blip->playing());
    // At 124 ms, 5468 frames have passed the end plus the latency. The buffer stops, and its
    // cursors go back to 0.
    rig.advance(1);
    EXPECT_FALSE(blip->playing());
    uint32_t play = 1, write = 1;
    ASSERT_TRUE(blip->currentPosition(play, write));
    EXPECT_EQ(play, 0u);
    EXPECT_EQ(write, 0u);

    const WavFile wav = rig.recording();
    EXPECT_EQ(wav.left(kLatency - 1), 0);
    EXPECT_EQ(wav.left(kLatency), 5000);
    EXPECT_EQ(wav.right(kLatency + 4409), 5000);
    EXPECT_EQ(wav.left(kLatency + 4410), 0);

    // Played again it starts from the beginning.
    Rig again;
    auto blip2 = makeBuffer(again.device, {1, 44100}, 441, constant(1));
    // 441 frames plus the latency is 1465 frames, about 33 ms, so the buffer has stopped by 40 ms.
    ASSERT_TRUE(blip2->play(false));
    again.advance(40);
    ASSERT_FALSE(blip2->playing());
    ASSERT_TRUE(blip2->play(false));
    // 5 ms is 220.5 frames, of which 220 whole mono frames (440 bytes) were taken from the start.
    again.advance(5);
    ASSERT_TRUE(blip2->currentPosition(play, write));
    EXPECT_EQ(write, 220u * 2);
}

TEST(SoundBuffer, ASoundShorterThanTheLatencyPlaysUntilItsLastFrameIsHeard) {
    Rig rig;
    auto tick = makeBuffer(rig.device, {1, 44100}, 441, constant(3000)); // 10 ms
    ASSERT_NE(tick, nullptr);
    ASSERT_TRUE(tick->play(false));
    rig.advance(20); // every frame taken, none heard yet: they sound from 23 ms on
    EXPECT_TRUE(tick->playing());
    // 33 ms is 1455 frames, and the tick's last frame is heard at 440+1024 = 1464. 34 ms is 1499
    // frames, past that point.
    rig.advance(13); // 1455 frames heard; the last one is frame kLatency + 440
    EXPECT_TRUE(tick->playing());
    rig.advance(1);
    EXPECT_FALSE(tick->playing());

    const WavFile wav = rig.recording();
    EXPECT_EQ(wav.left(kLatency - 1), 0);
    EXPECT_EQ(wav.left(kLatency), 3000);
    EXPECT_EQ(wav.left(kLatency + 440), 3000);
    EXPECT_EQ(wav.left(kLatency + 441), 0);
}

TEST(SoundBuffer, StoppedWhileItsEndIsStillHeardItPlaysAgainFromTheStart) {
    Rig rig;
    auto tick = makeBuffer(rig.device, {1, 44100}, 441, constant(3000));
    ASSERT_NE(tick, nullptr);
    ASSERT_TRUE(tick->play(false));
    rig.advance(20); // all of it mixed, still on its way to the speaker
    ASSERT_TRUE(tick->playing());
    tick->stop();
    ASSERT_TRUE(tick->play(false));
    rig.advance(40);
    EXPECT_FALSE(tick->playing());

    const WavFile wav = rig.recording();
    // The restart at 20 ms is 20*44.1 = 882 frames in. The second copy is heard from frame
    // 882+kLatency, after the first copy's last frame at 1464.
    const size_t again = 882 + kLatency; // played again at 20 ms
    EXPECT_EQ(wav.left(again - 1), 0);
    EXPECT_EQ(wav.left(again), 3000);
    EXPECT_EQ(wav.left(again + 440), 3000);
    EXPECT_EQ(wav.left(again + 441), 0);
}

TEST(SoundBuffer, ALoopingBufferWraps) {
    Rig rig;
    const uint32_t n = 1000;
    auto ramp = makeBuffer(rig.device, {2, 44100}, n,
                           [](uint32_t f, int c) { return int16_t(c == 0 ? f : -int(f)); });
    ASSERT_NE(ramp, nullptr);
    ASSERT_TRUE(ramp->play(true));
    rig.advance(500);
    EXPECT_TRUE(ramp->playing());
    uint32_t play = 0, write = 0;
    ASSERT_TRUE(ramp->currentPosition(play, write));
    // 500 ms takes 22050 frames, and 22050 mod 1000 = 50 frames. With 4 bytes per stereo frame,
    // the write cursor is at byte 200.
    EXPECT_EQ(write, (22050 % n) * 4);
    const WavFile wav = rig.recording();
    for (size_t f = kLatency; f < wav.frames(); ++f) {
        // Once the latency has passed, recording frame f holds ramp frame (f - kLatency) mod n,
        // with no break at each wrap.
        ASSERT_EQ(wav.left(f), int16_t((f - kLatency) % n)) << f;
        ASSERT_EQ(wav.right(f), -int16_t((f - kLatency) % n)) << f;
    }
}

TEST(SoundBuffer, LockHandsOutTwoRegionsWhereTheRangeWraps) {
    // Stopped, a buffer is locked in place: the regions are its own samples, the second
    // one its start. Playing, the regions are a copy that unlock takes in.
    for (const bool playing : {false, true}) {
        SCOPED_TRACE(playing ? "playing" : "stopped");
        Rig rig;
        auto buffer = makeBuffer(rig.device, {2, 44100}, 250, constant(7)); // 1000 bytes
        ASSERT_NE(buffer, nullptr);
        if (playing) {
            ASSERT_TRUE(buffer->play(true));
        }
        SoundBuffer::Region a, b;
        // The range 800..1199 of a 1000-byte buffer wraps: a covers bytes 800..999, and b covers
        // bytes 0..199.
        ASSERT_TRUE(buffer->lock(800, 400, a, b));
        EXPECT_EQ(a.bytes, 200u);
        EXPECT_EQ(b.bytes, 200u);
        EXPECT_EQ(b.data, playing ? a.data + 200 : a.data - 800);
        // The buffer holds the 16-bit value 7 at every sample. Its bytes read 7 at even offsets
        // and 0 at odd ones, which offsets 200 and 799 below rely on.
        EXPECT_EQ(reinterpret_cast<int16_t*>(a.data)[0], 7); // the present content
        EXPECT_EQ(reinterpret_cast<int16_t*>(b.data)[0], 7);
        SoundBuffer::Region c, d;
        EXPECT_FALSE(buffer->lock(0, 4, c, d)) << "a lock is already held";
        std::fill(a.data, a.data + 200, uint8_t{0x11});
        std::fill(b.data, b.data + 200, uint8_t{0x22});
        buffer->unlock();

        ASSERT_TRUE(buffer->lock(0, 1000, a, b));
        EXPECT_EQ(a.bytes, 1000u);
        EXPECT_EQ(b.bytes, 0u);
        EXPECT_EQ(b.data, nullptr);
        // After unlock, the wrapped part (0..199) holds 0x22, the untouched middle keeps its
        // samples, and the tail (800..999) holds 0x11. This is true whether the regions were in
        // place or a copy.
        EXPECT_EQ(a.data[0], 0x22);
        EXPECT_EQ(a.data[199], 0x22);
        EXPECT_EQ(a.data[200], 7);
        EXPECT_EQ(a.data[799], 0);
        EXPECT_EQ(a.data[800], 0x11);
        EXPECT_EQ(a.data[999], 0x11);
        buffer->unlock();

        struct Case {
            uint32_t offset, bytes;
        };
        // Refused ranges are a zero size, more bytes than the buffer holds, and an offset at or
        // past its end. A failed lock hands back null regions.
        for (const Case bad : {Case{0, 0}, Case{0, 1001}, Case{1000, 4}, Case{5000, 4}}) {
            EXPECT_FALSE(buffer->lock(bad.offset, bad.bytes, a, b))
                << bad.offset << "+" << bad.bytes;
            EXPECT_EQ(a.data, nullptr);
        }
        ASSERT_TRUE(buffer->lock(996, 1000, a, b)); // the whole buffer, wrapped
        EXPECT_EQ(a.bytes + b.bytes, 1000u);
        buffer->unlock();
    }
}

TEST(SoundBuffer, ABufferLockedInPlaceIsNotPlayedUntilUnlocked) {
    Rig rig;
    auto buffer = rig.device.createBuffer({1, 44100}, 882, BufferKind::Static);
    ASSERT_NE(buffer, nullptr);
    SoundBuffer::Region a, b;
    ASSERT_TRUE(buffer->lock(0, buffer->size(), a, b));
    // 882 mono bytes are 441 frames. Only frames written between lock and unlock change the
    // silence a new buffer starts with.
    EXPECT_TRUE(std::all_of(a.data, a.data + a.bytes, [](uint8_t v) { return v == 0; }))
        << "a new buffer is silent";
    std::fill_n(reinterpret_cast<int16_t*>(a.data), 441, int16_t{900});
    EXPECT_FALSE(buffer->play(false)) << "the mixer would read what is being written";
    EXPECT_FALSE(buffer->playing());
    rig.advance(10);
    buffer->unlock();
    ASSERT_TRUE(buffer->play(false));
    rig.advance(40);
    const WavFile wav = rig.recording();
    // The buffer is played at 10 ms, 441 frames in, so it is heard from 441+kLatency for its 441
    // frames.
    const size_t from = 441 + kLatency; // played at 10 ms
    EXPECT_EQ(wav.left(from - 1), 0);
    EXPECT_EQ(wav.left(from), 900);
    EXPECT_EQ(wav.left(from + 440), 900);
    EXPECT_EQ(wav.left(from + 441), 0);
}

TEST(SoundBuffer, TheWriteCursorLeadsThePlayCursorByTheLatency) {
    for (const PcmFormat format : {PcmFormat{2, 44100}, PcmFormat{1, 22050}}) {
        Rig rig;
        auto ring = makeBuffer(rig.device, format, static_cast<uint32_t>(format.rate), constant(1),
                               BufferKind::Streaming);
        ASSERT_NE(ring, nullptr);
        const uint32_t block = static_cast<uint32_t>(format.blockAlign());
        // The lag is the latency converted to the buffer's own rate: 1024*22050/44100 = 512 frames
        // for the mono case, and 1024 frames at 44100 Hz.
        const uint32_t lag = kLatency * static_cast<uint32_t>(format.rate) / 44100;
        uint32_t play = 1, write = 1;
        ASSERT_TRUE(ring->play(true));
        ASSERT_TRUE(ring->currentPosition(play, write));
        EXPECT_EQ(play, 0u);
        EXPECT_EQ(write, 0u);

        rig.advance(100); // a tenth of the buffer taken
        ASSERT_TRUE(ring->currentPosition(play, write));
        // 100 ms takes a tenth of the one-second ring, so rate/10 frames.
        EXPECT_EQ(write, static_cast<uint32_t>(format.rate) / 10 * block) << format.rate;
        EXPECT_EQ(write - play, lag * block) << format.rate;

        rig.advance(910); // wrapped: the play cursor is before the end, the write cursor past it
        ASSERT_TRUE(ring->currentPosition(play, write));
        EXPECT_EQ(write, static_cast<uint32_t>(format.rate) / 100 * block) << format.rate;
        // After 1010 ms the write cursor is rate/100 frames into its second pass. The play cursor
        // is still before the end, so the distance between them adds the ring size back.
        EXPECT_EQ(write + ring->size() - play, lag * block) << format.rate;

        // Moving the position moves both cursors; stopping keeps them together.
        ASSERT_TRUE(ring->setCurrentPosition(8 * block + 1));
        ASSERT_TRUE(ring->currentPosition(play, write));
        EXPECT_EQ(play, 8 * block);
        EXPECT_EQ(write, 8 * block);
        EXPECT_FALSE(ring->setCurrentPosition(ring->size()));
        rig.advance(10);
        ring->stop();
        ASSERT_TRUE(ring->currentPosition(play, write));
        EXPECT_EQ(play, write);
        // 10 ms after the move, the write cursor has gone rate/100 frames past frame 8. Stopping
        // brings the play cursor up to the write cursor.
        EXPECT_EQ(write, (8 + static_cast<uint32_t>(format.rate) / 100) * block);
    }
}

TEST(SoundDevice, MixesAtTheRateTheOutputSettledOn) {
    // The device learns the rate on open. With 48000 Hz here, a 48 kHz buffer reaches the output
    // sample for sample.
    test::PulledOutput output(48000); // its rate is known once it started
    SoundDevice device(&output);
    ASSERT_TRUE(device.open());
    EXPECT_EQ(device.rate(), 48000);
    auto ramp = makeBuffer(device, {1, 48000}, 480, [](uint32_t f, int) { return int16_t(f); });
    ASSERT_TRUE(ramp->play(false));
    std::vector<int16_t> out(480 * 2);
    output.pull(out.data(), 480);
    // Pulled frames are interleaved stereo, so out[2*f] is the left side of frame f.
    for (int f = 0; f < 480; ++f)
        ASSERT_EQ(out[2 * f], f) << "a 48 kHz buffer on a 48 kHz output is not resampled";
}

TEST(SoundDevice, ClosingStopsEveryBuffer) {
    Rig rig;
    auto loop = makeBuffer(rig.device, {1, 44100}, 441, constant(1));
    ASSERT_TRUE(loop->play(true));
    rig.advance(10);
    // After close, buffers are stopped, cannot play, and no new ones are made.
    rig.device.close();
    EXPECT_FALSE(rig.device.available());
    EXPECT_FALSE(loop->playing()) << "nothing mixes it: it would never end";
    EXPECT_FALSE(loop->play(true));
    EXPECT_EQ(rig.device.createBuffer({1, 44100}, 100, BufferKind::Static), nullptr);
}

// The music's way of streaming: a looping ring refilled half by half by a thread that
// polls the write cursor every 100 ms. Frame n of the stream is the value wave(n).
int16_t wave(uint64_t n) {
    // A sawtooth that rises by one each frame from -10000 to 9999 and repeats every 20000 frames.
    // Frame 0 is -10000, so any gap or repeat changes the value.
    return static_cast<int16_t>(static_cast<int64_t>(n % 20000) - 10000);
}

struct StreamRun {
    // 22050 stereo frames are 88200 bytes. Each half is 44100 bytes, or 11025 frames, which is 250
    // ms at 44100 Hz.
    static constexpr uint32_t kRingFrames = 22050; // 0.5 s stereo; halves of 250 ms
    static constexpr uint32_t kHalfBytes = kRingFrames * 2;

    // Streams for ms of virtual time, with a voice-like one-shot at 22.05 kHz on top when
    // withVoice, then stops the thread as the engine does (clear the flag, join).
    static void run(Rig& rig, uint32_t ms, bool withVoice) {
        // The counter is shared by the first fill and every refill, so each fill goes on where the
        // last one ended.
        uint64_t next = 0; // the next stream frame to write
        auto fill = [&next](SoundBuffer::Region r) {
            auto* out = reinterpret_cast<int16_t*>(r.data);
            // Each stereo frame is 4 bytes: the left side gets wave(n) and the right side its
            // negation.
            for (uint32_t i = 0; i < r.bytes / 4; ++i, ++next) {
                out[2 * i] = wave(next);
                out[2 * i + 1] = static_cast<int16_t>(-wave(next));
            }
        };
        auto ring = rig.device.createBuffer({2, 44100}, kRingFrames * 4, BufferKind::Streaming);
        ASSERT_NE(ring, nullptr);
        SoundBuffer::Region a, b;
        // Stream frames 0..22049 fill the whole ring before play starts, so the thread only has to
        // refill halves the cursor has left.
        ASSERT_TRUE(ring->lock(0, ring->size(), a, b));
        fill(a);
        ring->unlock();
        ASSERT_TRUE(ring->play(true));

        std::atomic<bool> streaming{true};
        bool lastHalf = false;
        auto& clock = rig.platform.clock();
        auto thread = rig.platform.threads().start([&] {
            while (streaming) {
                uint32_t play, write;
                if (ring->currentPosition(play, write)) {
                    // The half the write cursor is in changes when it crosses byte 44100 (at 250
                    // ms) and again at the wrap. Each change refills the other half with the next
                    // 11025 frames, 250 ms before it is read again.
                    const bool half = write >= kHalfBytes;
                    if (half != lastHalf) {
                        lastHalf = half;
                        SoundBuffer::Region x, y;
                        // A half never wraps, so y is empty and fill(y) writes nothing.
                        if (ring->lock(half ? 0 : kHalfBytes, kHalfBytes, x, y)) {
                            fill(x);
                            fill(y);
                            ring->unlock();
                        }
                    }
                }
                // The sleep runs on the virtual clock, so the thread wakes only as rig.advance
                // moves time. Polling every 100 ms leaves each refill well within the 250 ms
                // before that half is read.
                clock.sleep(100);
            }
        });
        ASSERT_NE(thread, nullptr);
        std::unique_ptr<SoundBuffer> voice;
        if (withVoice) {
            // The one-shot starts a third of the way in. It is 11025 frames at 22050 Hz (0.5 s) of
            // a 700 Hz sine at amplitude 8000, lowered by 3 dB.
            rig.advance(ms / 3);
            voice = makeBuffer(rig.device, {1, 22050}, 11025, sine(700, 22050, 8000));
            voice->setVolume(-300);
            ASSERT_TRUE(voice->play(false));
        }
        // Both branches advance ms in total.
        rig.advance(ms - (withVoice ? ms / 3 : 0));
        streaming = false;
        thread->join();
    }
};

TEST(Streaming, ARingRefilledByAThreadPlaysWithoutAGap) {
    Rig rig;
    StreamRun::run(rig, 3000, false);
    const WavFile wav = rig.recording();
    // 3000 ms at 44100 Hz is at least 132300 recorded frames.
    ASSERT_GE(wav.frames(), 3u * 44100);
    for (size_t f = kLatency; f < wav.frames(); ++f) {
        // Recording frame f must be stream frame f - kLatency across every refill, so any late
        // refill shows up as a wrong value.
        ASSERT_EQ(wav.left(f), wave(f - kLatency)) << "frame " << f;
        ASSERT_EQ(wav.right(f), -wave(f - kLatency)) << "frame " << f;
    }
}

TEST(Streaming, TheSameRunTwiceGivesTheSameWavBytes) {
    std::vector<uint8_t> first;
    for (int run = 0; run < 2; ++run) {
        Rig rig;
        StreamRun::run(rig, 2000, true);
        std::string error;
        // The output is finished directly here and the file's raw bytes are read, so the
        // comparison covers the whole WAV and not only the decoded samples.
        ASSERT_TRUE(rig.platform.finishAudioOut(error)) << error;
        const std::vector<uint8_t> bytes = rig.dir.read("out.wav");
        // Two seconds of 16-bit stereo is 2*44100*4 = 352800 bytes before the header.
        ASSERT_GT(bytes.size(), 2u * 44100 * 4);
        if (run == 0)
            first = bytes;
        else
            EXPECT_TRUE(bytes == first) << "the two recordings differ";
    }
}

} // namespace
} // namespace velmira
