// OggDecoder: the memory callbacks, loop points, the one-jump rule, silence after the end,
// and files that must not open. Sounds are synthesised and encoded by the tests; the
// engine's output is compared with a plain ov_read decode of the same file.
#include <gtest/gtest.h>

#include <array>
#include <climits>
#include <cstdio>
#include <cstring>
#include <map>
#include <stdexcept>

#include "audio/ogg_decoder.h"
#include "resource/archive.h"
#include "support/audio_rig.h"
#include "support/game_fixture.h"
#include "support/ogg_fixture.h"

namespace velmira {
namespace {

using Bytes = std::vector<uint8_t>;
using test::slice;

// Files are encoded once per test program: the ten-second one takes a moment.
const Bytes& toneFile(const std::string& key, const test::OggTone& tone) {
    static std::map<std::string, Bytes> files;
    auto it = files.find(key);
    if (it == files.end()) it = files.emplace(key, test::encodeOggTone(tone)).first;
    return it->second;
}

test::OggTone tone(int64_t frames, std::vector<std::pair<std::string, std::string>> comments = {},
                   int channels = 1) {
    test::OggTone t;
    t.frames = frames;
    t.channels = channels;
    t.comments = std::move(comments);
    return t;
}

bool allZero(const Bytes& bytes, size_t from = 0) {
    for (size_t i = from; i < bytes.size(); ++i)
        if (bytes[i] != 0) return false;
    return true;
}

TEST(OggMemoryStream, SeekStaysInsideTheFile) {
    struct Case {
        int origin;
        int64_t offset;
        int result;
        uint32_t position; // afterwards; the old 40 when the seek is refused
    };
    // A 100-byte file read up to byte 40.
    const Case cases[] = {
        {SEEK_SET, 0, 0, 0},
        {SEEK_SET, 100, 0, 100},
        {SEEK_SET, 101, -1, 40},
        {SEEK_SET, -1, -1, 40},
        {SEEK_SET, (int64_t{1} << 32) + 5, -1, 40}, // not taken as 5
        {SEEK_CUR, 0, 0, 40},
        {SEEK_CUR, -40, 0, 0},
        {SEEK_CUR, -41, -1, 40},
        {SEEK_CUR, 60, 0, 100},
        {SEEK_CUR, 61, -1, 40},
        {SEEK_CUR, INT64_MIN, -1, 40},
        {SEEK_CUR, INT64_MAX, -1, 40},
        {SEEK_END, 0, 0, 100},
        {SEEK_END, -100, 0, 0},
        {SEEK_END, -101, -1, 40},
        {SEEK_END, 1, -1, 40},
        {SEEK_END, INT64_MIN, -1, 40},
        {3, 0, -1, 40},
    };
    Bytes file(100);
    for (size_t i = 0; i < file.size(); ++i)
        file[i] = static_cast<uint8_t>(i);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "origin " << c.origin << " offset " << c.offset);
        OggMemoryStream s;
        ASSERT_TRUE(s.load(file.data(), 100));
        EXPECT_EQ(reinterpret_cast<uintptr_t>(s.data) % 8, 0u);
        ASSERT_EQ(OggMemoryStream::seek(&s, 40, SEEK_SET), 0);
        EXPECT_EQ(OggMemoryStream::seek(&s, c.offset, c.origin), c.result);
        EXPECT_EQ(OggMemoryStream::tell(&s), static_cast<long>(c.position));
        EXPECT_EQ(s.remaining, 100 - c.position);
        uint8_t byte = 0xEE;
        EXPECT_EQ(OggMemoryStream::read(&byte, 1, 1, &s), c.position < 100 ? 1u : 0u);
        if (c.position < 100) {
            EXPECT_EQ(byte, c.position);
        }
    }
}

TEST(OggMemoryStream, ReadCopiesWholeElementsUpToTheEnd) {
    Bytes file(10, 7);
    OggMemoryStream s;
    uint8_t out[16] = {};
    // Nothing loaded: nothing read, no seek.
    EXPECT_EQ(OggMemoryStream::read(out, 1, 4, &s), 0u);
    EXPECT_EQ(OggMemoryStream::seek(&s, 0, SEEK_SET), -1);

    ASSERT_TRUE(s.load(file.data(), 10));
    EXPECT_EQ(OggMemoryStream::read(out, 0, 4, &s), 0u);        // element size 0
    EXPECT_EQ(OggMemoryStream::read(out, 4, 1, &s), 1u);        // 4 bytes
    EXPECT_EQ(OggMemoryStream::read(out, 4, 2, &s), 1u);        // 6 left: 6 bytes, 1 whole
    EXPECT_EQ(OggMemoryStream::read(out, 1, SIZE_MAX, &s), 0u); // at the end
    EXPECT_EQ(OggMemoryStream::tell(&s), 10);
    ASSERT_EQ(OggMemoryStream::seek(&s, 0, SEEK_SET), 0);
    EXPECT_EQ(OggMemoryStream::read(out, SIZE_MAX / 2, 4, &s), 0u); // product overflows
    EXPECT_EQ(OggMemoryStream::tell(&s), 10);

    EXPECT_EQ(OggMemoryStream::close(&s), 0);
    EXPECT_EQ(s.data, nullptr);
    EXPECT_EQ(OggMemoryStream::read(out, 1, 1, &s), 0u);
    EXPECT_FALSE(s.load(file.data(), kMaxOggFileBytes + 1));
    EXPECT_EQ(s.block, nullptr);
}

class OggDecoderTest : public ::testing::Test {
  protected:
    Trace trace_;
    ArchiveIndex archives_{"/nonexistent/", trace_};
};

TEST_F(OggDecoderTest, LoopPointsJumpFromEndToStart) {
    // "start" 44100 and "end" 441000 in a twelve-second mono file: frames 0 ... 440999
    // play, then 44100 onwards, again and again.
    const Bytes& file = toneFile("loop", tone(12 * 44100, {{"start", "44100"}, {"end", "441000"}}));
    const Bytes reference = test::decodeOggReference(file);
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    EXPECT_EQ(decoder.channels(), 1);
    EXPECT_EQ(decoder.rate(), 44100);
    EXPECT_EQ(decoder.loopStart(), 44100);
    EXPECT_EQ(decoder.loopEnd(), 441000);
    EXPECT_EQ(decoder.totalFrames(), static_cast<int64_t>(reference.size() / 2));
    decoder.setLoop(true);

    // Refill-sized pieces, as the music stream asks for them.
    Bytes played;
    Bytes half(441000);
    for (int i = 0; i < 5; ++i) {
        ASSERT_TRUE(decoder.decode(half.data(), static_cast<uint32_t>(half.size())));
        played.insert(played.end(), half.begin(), half.end());
    }
    const size_t loopBytes = (441000 - 44100) * 2;
    EXPECT_EQ(slice(played, 0, 882000), slice(reference, 0, 882000));
    EXPECT_EQ(slice(played, 882000, loopBytes), slice(reference, 88200, loopBytes));
    EXPECT_EQ(slice(played, 882000 + loopBytes, played.size()),
              slice(reference, 88200, played.size() - 882000 - loopBytes));
}

TEST_F(OggDecoderTest, TheSpanNamesEachFrameAndASeekThereGoesOnExactly) {
    // The looping file above, played in pieces through its loop end; for a
    // frame of the output, before, at and after the jump back and in the silence-free
    // halves that follow, the span names a frame of the file, and a decoder that seeks
    // there plays on exactly what the first one played from that point.
    const Bytes& file = toneFile("loop", tone(12 * 44100, {{"start", "44100"}, {"end", "441000"}}));
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    decoder.setLoop(true);
    Bytes played;
    std::vector<OggDecoder::Span> spans;
    Bytes piece(300000);
    for (int i = 0; i < 4; ++i) {
        OggDecoder::Span span;
        ASSERT_TRUE(decoder.decode(piece.data(), static_cast<uint32_t>(piece.size()), &span));
        spans.push_back(span);
        played.insert(played.end(), piece.begin(), piece.end());
    }
    // 150000 frames a piece; the loop end (441000) falls 141000 frames into the third.
    EXPECT_EQ(spans[1].jumpedAt, -1);
    EXPECT_EQ(spans[2].jumpedAt, 141000);
    EXPECT_EQ(spans[3].from, 53100);
    const struct {
        size_t piece;
        int64_t offset;
        int64_t frame; // of the file
    } cases[] = {
        {0, 0, 0},          {0, 12345, 12345},  {2, 140999, 440999},
        {2, 141000, 44100}, {2, 142000, 45100}, {3, 7, 53107},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.frame);
        EXPECT_EQ(spans[c.piece].frameAt(c.offset), c.frame);
        OggDecoder again(archives_);
        ASSERT_TRUE(again.openBytes(file.data(), file.size()));
        again.setLoop(true);
        ASSERT_TRUE(again.seek(c.frame));
        Bytes on(20000);
        ASSERT_TRUE(again.decode(on.data(), static_cast<uint32_t>(on.size())));
        const size_t at = (c.piece * 150000 + static_cast<size_t>(c.offset)) * 2;
        ASSERT_LE(at + on.size(), played.size());
        EXPECT_EQ(on, slice(played, at, on.size()));
    }
}

TEST_F(OggDecoderTest, WithoutCommentsALoopGoesFromTheEndToTheStart) {
    const Bytes& file = toneFile("1s", tone(44100));
    const Bytes reference = test::decodeOggReference(file);
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    EXPECT_EQ(decoder.loopStart(), 0);
    EXPECT_EQ(decoder.loopEnd(), 0);
    decoder.setLoop(true);
    Bytes played;
    Bytes piece(30000);
    for (int i = 0; i < 6; ++i) {
        ASSERT_TRUE(decoder.decode(piece.data(), static_cast<uint32_t>(piece.size())));
        played.insert(played.end(), piece.begin(), piece.end());
    }
    Bytes expected;
    for (int i = 0; i < 3; ++i)
        expected.insert(expected.end(), reference.begin(), reference.end());
    ASSERT_GT(expected.size(), played.size());
    expected.resize(played.size());
    EXPECT_EQ(played, expected);
}

TEST_F(OggDecoderTest, AShortLoopJumpsOncePerDecodeAndTheRestIsSilent) {
    const Bytes& file = toneFile("short", tone(4410));
    const Bytes reference = test::decodeOggReference(file);
    ASSERT_EQ(reference.size(), 8820u);
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    decoder.setLoop(true);

    Bytes half(441000, 0xAB);
    EXPECT_FALSE(decoder.decode(half.data(), static_cast<uint32_t>(half.size())));
    EXPECT_EQ(slice(half, 0, 8820), reference);
    EXPECT_EQ(slice(half, 8820, 8820), reference);
    EXPECT_TRUE(allZero(half, 17640));

    // The next refill starts at the end: one jump, the file once, then silence.
    EXPECT_FALSE(decoder.decode(half.data(), static_cast<uint32_t>(half.size())));
    EXPECT_EQ(slice(half, 0, 8820), reference);
    EXPECT_TRUE(allZero(half, 8820));
}

TEST_F(OggDecoderTest, WithoutLoopTheEndIsSilence) {
    const Bytes& file = toneFile("1s", tone(44100));
    const Bytes reference = test::decodeOggReference(file);
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    EXPECT_FALSE(decoder.loop());

    // Exactly the file: all of it came from the stream.
    Bytes whole(reference.size());
    EXPECT_TRUE(decoder.decode(whole.data(), static_cast<uint32_t>(whole.size())));
    EXPECT_EQ(whole, reference);
    Bytes more(1000, 0xAB);
    EXPECT_FALSE(decoder.decode(more.data(), static_cast<uint32_t>(more.size())));
    EXPECT_TRUE(allZero(more));

    // Past the end within one call: the sound, then zeros.
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    Bytes longer(reference.size() + 5000, 0xAB);
    EXPECT_FALSE(decoder.decode(longer.data(), static_cast<uint32_t>(longer.size())));
    EXPECT_EQ(slice(longer, 0, reference.size()), reference);
    EXPECT_TRUE(allZero(longer, reference.size()));

    // Nothing open, or nothing to fill.
    decoder.close();
    EXPECT_FALSE(decoder.isOpen());
    EXPECT_EQ(decoder.totalFrames(), 0);
    EXPECT_FALSE(decoder.decode(more.data(), 10));
    EXPECT_FALSE(decoder.decode(nullptr, 10));
}

TEST_F(OggDecoderTest, LoopPointsThatCannotBeReachedEndInSilence) {
    // A loop end before the loop start, or a start beyond the file: each decode stops
    // after its one jump instead of spinning.
    struct Case {
        const char* start;
        const char* end;
        size_t soundBytes; // what plays before the silence
    };
    const Case cases[] = {{"3000", "1000", 2000}, {"999999", "0", 8820}};
    const Bytes reference = test::decodeOggReference(toneFile("short", tone(4410)));
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "start " << c.start << " end " << c.end);
        const Bytes& file = toneFile(std::string("bad") + c.start,
                                     tone(4410, {{"start", c.start}, {"end", c.end}}));
        OggDecoder decoder(archives_);
        ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
        decoder.setLoop(true);
        Bytes out(20000, 0xAB);
        EXPECT_FALSE(decoder.decode(out.data(), static_cast<uint32_t>(out.size())));
        EXPECT_EQ(slice(out, 0, c.soundBytes), slice(reference, 0, c.soundBytes));
        EXPECT_TRUE(allZero(out, c.soundBytes));
        EXPECT_FALSE(decoder.decode(out.data(), static_cast<uint32_t>(out.size())));
    }
}

TEST_F(OggDecoderTest, CommentValuesAreDecimalFramesFirstOccurrenceWins) {
    struct Case {
        std::vector<std::pair<std::string, std::string>> comments;
        int32_t start, end;
    };
    const Case cases[] = {
        {{{"START", "12"}, {"End", "34"}}, 12, 34},        // tags in any case
        {{{"start", "5"}, {"start", "9"}}, 5, 0},          // first occurrence
        {{{"start", " 77 frames"}, {"end", "x1"}}, 77, 0}, // digits up to the first other
        {{{"start", "-20"}, {"end", "+40"}}, 0, 40},       // negative: no loop point
        {{{"start", "99999999999"}, {"loopend", "5"}}, INT32_MAX, 0}, // saturates; other tags
    };
    int n = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(n);
        const Bytes file = test::encodeOggTone(tone(441, c.comments));
        OggDecoder decoder(archives_);
        ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
        EXPECT_EQ(decoder.loopStart(), c.start);
        EXPECT_EQ(decoder.loopEnd(), c.end);
        ++n;
    }
}

TEST_F(OggDecoderTest, StereoAndPartialFrames) {
    const Bytes& file = toneFile("stereo", tone(4410, {}, 2));
    const Bytes reference = test::decodeOggReference(file);
    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
    EXPECT_EQ(decoder.channels(), 2);
    EXPECT_EQ(decoder.totalFrames(), 4410);
    // 4 bytes are one stereo frame; the 3 left over stay silent.
    Bytes out(4003, 0xAB);
    EXPECT_TRUE(decoder.decode(out.data(), static_cast<uint32_t>(out.size())));
    EXPECT_EQ(slice(out, 0, 4000), slice(reference, 0, 4000));
    EXPECT_TRUE(allZero(out, 4000));
    Bytes tiny(3, 0xAB);
    decoder.decode(tiny.data(), 3);
    EXPECT_TRUE(allZero(tiny));
}

TEST_F(OggDecoderTest, BrokenFilesDoNotOpen) {
    const Bytes& good = toneFile("1s", tone(44100));
    const Bytes png = {137, 80, 78, 71, 13, 10, 26, 10, 0, 0, 0, 13};
    Bytes oggThenJunk(good.begin(), good.begin() + 4); // "OggS" and nothing sensible
    oggThenJunk.resize(600, 0x5A);
    const std::vector<Bytes> broken = {
        {},
        png,
        oggThenJunk,
        slice(good, 0, 27),  // a page header alone
        slice(good, 0, 100), // inside the first header packet
        slice(good, 0, 400), // before the codebooks are complete
    };
    OggDecoder decoder(archives_);
    for (size_t i = 0; i < broken.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_FALSE(decoder.openBytes(broken[i].data(), broken[i].size()));
        EXPECT_FALSE(decoder.isOpen());
        Bytes out(64, 0xAB);
        EXPECT_FALSE(decoder.decode(out.data(), 64));
        EXPECT_TRUE(allZero(out));
    }
    EXPECT_FALSE(decoder.openBytes(nullptr, 10));
}

TEST_F(OggDecoderTest, AChainOfMoreThan256StreamsIsRefusedBeforeItIsRead) {
    const Bytes& link = toneFile("short", tone(4410));
    OggDecoder decoder(archives_);
    const Bytes longest = test::chainedOgg(link, kMaxOggStreams);
    ASSERT_TRUE(decoder.openBytes(longest.data(), longest.size()));
    EXPECT_EQ(decoder.totalFrames(), int64_t{4410} * kMaxOggStreams);
    // Its links play one after the other.
    const Bytes reference = test::decodeOggReference(link);
    Bytes two(2 * reference.size());
    EXPECT_TRUE(decoder.decode(two.data(), static_cast<uint32_t>(two.size())));
    EXPECT_EQ(slice(two, 0, reference.size()), reference);
    EXPECT_EQ(slice(two, reference.size(), reference.size()), reference);

    const Bytes tooMany = test::chainedOgg(link, kMaxOggStreams + 1);
    EXPECT_FALSE(decoder.openBytes(tooMany.data(), tooMany.size()));
    EXPECT_FALSE(decoder.isOpen());
}

TEST_F(OggDecoderTest, AFileCutInItsAudioPlaysWhatIsThereThenSilence) {
    test::OggTone big = tone(3 * 44100);
    big.quality = 1.0f; // several pages of audio
    const Bytes& good = toneFile("3s", big);
    const Bytes reference = test::decodeOggReference(good);
    // Cut inside the last page, near its start and near its end.
    size_t lastPage = 0;
    for (size_t i = 0; i + 4 <= good.size(); ++i)
        if (std::memcmp(&good[i], "OggS", 4) == 0) lastPage = i;
    for (size_t cut : {lastPage + 100, good.size() - 10}) {
        SCOPED_TRACE(cut);
        const Bytes file = slice(good, 0, cut);
        OggDecoder decoder(archives_);
        ASSERT_TRUE(decoder.openBytes(file.data(), file.size()));
        const size_t kept = static_cast<size_t>(decoder.totalFrames()) * 2;
        EXPECT_GT(kept, 0u);
        EXPECT_LT(kept, reference.size());
        Bytes out(reference.size(), 0xAB);
        EXPECT_FALSE(decoder.decode(out.data(), static_cast<uint32_t>(out.size())));
        EXPECT_EQ(slice(out, 0, kept), slice(reference, 0, kept));
        EXPECT_TRUE(allZero(out, kept));
    }
}

// A play of a decoder: pieces decoded in turn, with seeks (to a saved position) between.
struct Step {
    uint32_t bytes = 0;  // decode this many
    int64_t seekTo = -1; // or seek here
    uint32_t ahead = 0;  // or decode this many ahead into the recording
};
struct Played {
    Bytes bytes;
    std::vector<std::array<int64_t, 5>> pieces; // each decode's answer and span
    bool operator==(const Played&) const = default;
};
Played play(OggDecoder& decoder, const std::vector<Step>& steps) {
    Played out;
    for (const Step& step : steps) {
        if (step.ahead > 0) {
            decoder.decodeAhead(step.ahead);
            continue;
        }
        if (step.seekTo >= 0) {
            out.pieces.push_back({decoder.seek(step.seekTo), -1, -1, -1, -1});
            continue;
        }
        Bytes piece(step.bytes, 0xAB);
        OggDecoder::Span span;
        const bool whole = decoder.decode(piece.data(), step.bytes, &span);
        out.pieces.push_back({whole, span.from, span.jumpedAt, span.filled, span.loopStart});
        out.bytes.insert(out.bytes.end(), piece.begin(), piece.end());
    }
    return out;
}
std::vector<Step> pieces(uint32_t bytes, int count, std::vector<Step> then = {}) {
    std::vector<Step> steps(static_cast<size_t>(count), Step{bytes});
    steps.insert(steps.end(), then.begin(), then.end());
    return steps;
}

// Three seconds of a fuller sound: several pages of audio.
const Bytes& pagedThreeSeconds() {
    test::OggTone t = tone(3 * 44100);
    t.quality = 1.0f;
    t.noise = 0.2;
    return toneFile("3s paged", t);
}

// The file with bytes of its middle page of sound changed, its checksum set again or not.
Bytes withDamagedPage(Bytes file, bool reseal) {
    const std::vector<test::OggPageSpan> pages = test::oggPages(file);
    if (pages.size() < 6) throw std::runtime_error("withDamagedPage: too few pages");
    const test::OggPageSpan& page = pages[pages.size() / 2];
    for (size_t i = page.body / 3; i < page.body / 3 + 40; ++i)
        file[page.at + page.header + i] ^= 0x5A;
    if (reseal) test::resealOggPage(file, page);
    return file;
}

TEST_F(OggDecoderTest, ARecordingPlaysExactlyAsTheLibraryDecodes) {
    // Each file is played by a decoder that records it (reading from its recording, decoding
    // ahead into it), and by a plain one; then by one that serves what was recorded, when it
    // was kept. The same bytes, spans and answers, through the end, the loop's jumps, and
    // seeks to saved positions (beyond what a file that claims more than it holds kept, the
    // library takes over). A recording given up on the way (a hole, a jump, the limit) leaves
    // the library where a plain decoder stands.
    test::OggTone full = tone(3 * 44100);
    full.quality = 1.0f; // several pages of audio
    const Bytes& three = toneFile("3s", full);
    size_t lastPage = 0;
    for (size_t i = 0; i + 4 <= three.size(); ++i)
        if (std::memcmp(&three[i], "OggS", 4) == 0) lastPage = i;
    test::OggTone paged = tone(44100);
    paged.quality = 1.0f;
    paged.noise = 0.2;
    const Bytes claimsThree = test::withFakedLength(test::encodeOggTone(paged), 132300);
    const Bytes claimsHalf = test::withFakedLength(test::encodeOggTone(paged), 22050);
    const Step ahead{0, -1, 30000};
    struct Case {
        const char* what;
        Bytes file;
        bool loop;
        std::vector<Step> steps;
        size_t keptBytes; // what the recording holds; 0: not kept, 1: kept, any length
        uint64_t limit = uint64_t{1} << 30;
    };
    const Case cases[] = {
        {"loop points", toneFile("loop", tone(12 * 44100, {{"start", "44100"}, {"end", "441000"}})),
         true, pieces(441000, 7, {ahead, {0, 300000}, {441000}, {441000}, {0, 0}, {100000}}),
         441000 * 2},
        {"loop to the start", toneFile("1s", tone(44100)), true,
         pieces(50000, 6, {{0, 20000}, {50000}, {50000}}), 88200},
        {"no loop, ahead of the reader",
         toneFile("1s", tone(44100)),
         false,
         {{10000}, ahead, {10000}, ahead, ahead, ahead, {50000}, {50000}, {0, 1000}, {50000}},
         88200},
        {"loop start past the end",
         toneFile("bad999999", tone(4410, {{"start", "999999"}, {"end", "0"}})), true,
         pieces(20000, 3, {{0, 4000}, {20000}}), 8820},
        {"loop end before its start",
         toneFile("bad3000", tone(4410, {{"start", "3000"}, {"end", "1000"}})),
         true,
         {{500}, ahead, {20000}, {20000}, {0, 500}, {20000}},
         2000},
        {"cut in its last page", slice(three, 0, lastPage + 100), true,
         pieces(100000, 6, {ahead, {0, 70000}, {100000}}), 1},
        {"claims three seconds, holds one", claimsThree, true,
         pieces(50000, 6, {{0, 100000}, {50000}, {0, 30000}, {50000}}), 1},
        {"a damaged page resealed", withDamagedPage(pagedThreeSeconds(), true), true,
         pieces(100000, 8), 1},
        {"a hole in the data",
         withDamagedPage(pagedThreeSeconds(), false),
         true,
         {{20000},
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          ahead,
          {100000},
          {100000},
          {100000},
          {100000},
          {100000},
          {100000}},
         0},
        {"sought before its end", three, true,
         pieces(100000, 1, {ahead, {0, 1000}, {100000}, {100000}, {100000}, {100000}}), 0},
        {"not played to its end", three, true, pieces(100000, 2, {ahead}), 0},
        {"longer than the limit", three, true, pieces(100000, 8), 0, 3 * 44100 * 2 - 1},
        {"the limit itself", three, true, pieces(100000, 8), 3 * 44100 * 2, 3 * 44100 * 2},
        {"grown past the limit, ahead of the reader",
         claimsHalf,
         true,
         {{10000}, ahead, ahead, ahead, {50000}, {50000}, {50000}, {50000}},
         0,
         60000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        OggDecoder recorder(archives_), plain(archives_), served(archives_);
        for (OggDecoder* d : {&recorder, &plain, &served}) {
            ASSERT_TRUE(d->openBytes(c.file.data(), c.file.size()));
            d->setLoop(c.loop);
        }
        recorder.recordFromStart(c.limit);
        const Played decoded = play(recorder, c.steps);
        EXPECT_EQ(play(plain, c.steps), decoded);
        const OggDecoder::Pcm pcm = recorder.takeRecorded();
        if (c.keptBytes == 0) {
            EXPECT_EQ(pcm, nullptr);
            continue;
        }
        ASSERT_NE(pcm, nullptr);
        if (c.keptBytes > 1) {
            EXPECT_EQ(pcm->size(), c.keptBytes);
        }
        EXPECT_EQ(*pcm, slice(test::decodeOggReference(c.file), 0, pcm->size()));
        served.serveFrom(pcm);
        EXPECT_TRUE(served.serving());
        EXPECT_EQ(play(served, c.steps), decoded);
    }
}

TEST_F(OggDecoderTest, OpensMembersAndLooseFilesByFolderAndName) {
    const Bytes& file = toneFile("1s", tone(44100));
    test::TempGame game;
    ASSERT_TRUE(game.addArchive("sound.dat", 1,
                                {{"bgm\\tone.ogg", file},
                                 {"se\\empty.ogg", {}},
                                 {"se\\text.ogg", test::bytes("not a sound")}}));
    game.writeFile("data/voice/loose.ogg",
                   std::string_view(reinterpret_cast<const char*>(file.data()), file.size()));
    archives_.setDataFolder(game.dataFolder());
    ASSERT_TRUE(archives_.mountAll());

    OggDecoder decoder(archives_);
    ASSERT_TRUE(decoder.open("bgm", "tone.ogg"));
    EXPECT_EQ(decoder.totalFrames(), 44100);
    decoder.setLoop(true);
    ASSERT_TRUE(decoder.open("voice", "loose.ogg"));
    EXPECT_FALSE(decoder.loop()); // open starts afresh
    EXPECT_EQ(decoder.rate(), 44100);

    EXPECT_FALSE(decoder.open("bgm", ""));
    EXPECT_FALSE(decoder.isOpen()); // the failed open closed the one before
    EXPECT_FALSE(decoder.open("bgm", "missing.ogg"));
    EXPECT_FALSE(decoder.open("se", "empty.ogg"));
    EXPECT_FALSE(decoder.open("se", "text.ogg"));
}

} // namespace
} // namespace velmira
