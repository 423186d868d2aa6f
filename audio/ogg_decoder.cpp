#include "audio/ogg_decoder.h"

// The library's static default callbacks would be unused in this file.
#define OV_EXCLUDE_STATIC_CALLBACKS
#include <vorbis/vorbisfile.h>

#include <algorithm>
#include <climits>
#include <cstdio>
#include <cstring>
#include <new>
#include <utility>

#include "resource/archive.h"
#include "resource/member_limits.h"

namespace velmira {

namespace {

// An ov_read answer below zero that can repeat without the stream moving on (a broken
// chain, an argument the library rejects) would spin forever if retried; holes are
// skipped, but only this many in a row.
constexpr int kMaxHolesInARow = 1 << 16;

// A comment value as a decimal sample frame: blanks, an optional sign, digits; anything
// after the digits is ignored. Negative values and text without digits read as 0 (no loop
// point); values beyond INT32_MAX saturate.
int32_t parseFrame(const char* text) {
    if (!text) return 0;
    while (*text == ' ' || *text == '\t')
        ++text;
    bool negative = false;
    if (*text == '+' || *text == '-') negative = *text++ == '-';
    int64_t value = 0;
    for (; *text >= '0' && *text <= '9'; ++text)
        value = std::min<int64_t>(value * 10 + (*text - '0'), INT32_MAX);
    return negative ? 0 : static_cast<int32_t>(value);
}

// More than `limit` pages in the file that may begin a logical stream? Every page the
// library can ever find starts with the capture pattern "OggS", and a stream begins at a
// page whose header type (byte 5) has the beginning-of-stream bit; each link of a chain
// begins with at least one such page. So counting every "OggS" followed by that bit - at
// any offset, page bodies included, without checking versions or checksums - can only
// count more pages than the library would see, never fewer.
bool moreStreamStartsThan(const uint8_t* data, uint32_t size, uint32_t limit) {
    constexpr uint8_t kBeginsStream = 0x02;
    uint32_t starts = 0;
    const uint8_t* at = data;
    const uint8_t* const end = data + size;
    while (end - at >= 6) {
        const auto* o = static_cast<const uint8_t*>(std::memchr(at, 'O', end - at - 5));
        if (!o) break;
        if (std::memcmp(o, "OggS", 4) == 0 && (o[5] & kBeginsStream) && ++starts > limit)
            return true;
        at = o + 1;
    }
    return false;
}

ov_callbacks memoryCallbacks() {
    return {&OggMemoryStream::read, &OggMemoryStream::seek, &OggMemoryStream::close,
            &OggMemoryStream::tell};
}

} // namespace

// ---------------------------------------------------------------------------------------
// OggMemoryStream

uint8_t* OggMemoryStream::allocate(uint32_t bytes) {
    clear();
    if (bytes > kMaxOggFileBytes) return nullptr;
    block.reset(new (std::nothrow) uint8_t[size_t{bytes} + 7]);
    if (!block) return nullptr;
    const auto address = reinterpret_cast<uintptr_t>(block.get());
    uint8_t* aligned = block.get() + ((8 - address % 8) % 8);
    data = aligned;
    position = aligned;
    size = bytes;
    remaining = bytes;
    return aligned;
}

bool OggMemoryStream::load(const uint8_t* bytes, uint32_t count) {
    uint8_t* target = allocate(count);
    if (!target) return false;
    if (count > 0) std::memcpy(target, bytes, count);
    return true;
}

void OggMemoryStream::clear() {
    block.reset();
    data = nullptr;
    position = nullptr;
    size = 0;
    remaining = 0;
}

size_t OggMemoryStream::read(void* destination, size_t elementSize, size_t count,
                             void* datasource) {
    auto* s = static_cast<OggMemoryStream*>(datasource);
    if (!s || !s->data || !destination || elementSize == 0) return 0;
    // elementSize * count may overflow; anything above remaining is cut to it anyway.
    const size_t asked = count > SIZE_MAX / elementSize ? SIZE_MAX : elementSize * count;
    const size_t n = std::min<size_t>(asked, s->remaining);
    if (n > 0) std::memcpy(destination, s->position, n);
    s->position += n;
    s->remaining -= static_cast<uint32_t>(n);
    return n / elementSize;
}

int OggMemoryStream::seek(void* datasource, int64_t offset, int origin) {
    auto* s = static_cast<OggMemoryStream*>(datasource);
    if (!s || !s->data) return -1;
    // The target is worked out in 64 bits from the untruncated offset: a 32-bit offset
    // (or remaining - size in unsigned arithmetic) could wrap into a position outside the
    // block, or land a far-off offset inside it.
    const int64_t size = s->size;
    const int64_t current = size - s->remaining;
    int64_t target = 0;
    switch (origin) {
    case SEEK_SET:
        target = offset;
        break;
    case SEEK_CUR:
        if (offset < -current || offset > size - current) return -1;
        target = current + offset;
        break;
    case SEEK_END:
        if (offset < -size || offset > 0) return -1;
        target = size + offset;
        break;
    default:
        return -1;
    }
    if (target < 0 || target > size) return -1;
    s->position = s->data + target;
    s->remaining = static_cast<uint32_t>(size - target);
    return 0;
}

int OggMemoryStream::close(void* datasource) {
    if (auto* s = static_cast<OggMemoryStream*>(datasource)) s->clear();
    return 0;
}

long OggMemoryStream::tell(void* datasource) {
    const auto* s = static_cast<const OggMemoryStream*>(datasource);
    if (!s || !s->data) return 0;
    return static_cast<long>(s->size - s->remaining);
}

// ---------------------------------------------------------------------------------------
// OggDecoder

struct OggDecoder::VorbisFile {
    OggVorbis_File vf{};
};

OggDecoder::OggDecoder(const ArchiveIndex& archives)
    : archives_(archives), file_(std::make_unique<VorbisFile>()) {}

OggDecoder::~OggDecoder() {
    close();
}

void OggDecoder::close() {
    if (open_) ov_clear(&file_->vf); // closes the memory stream through its callback
    open_ = false;
    stream_.clear();
    channels_ = 0;
    rate_ = 0;
    bitstream_ = 0;
    loop_ = false;
    loopStart_ = 0;
    loopEnd_ = 0;
    refusal_ = SoundRefusal::None;
    recording_ = Recording::Off;
    recorded_.reset();
    served_.reset();
    readAt_ = 0;
}

bool OggDecoder::open(std::string_view folder, std::string_view name) {
    close();
    if (name.empty()) return false;
    ArchiveReader reader(archives_);
    if (!reader.open(folder, name)) return false; // the reader says why
    const uint32_t size = reader.size();
    // A member too large, or cut short by the end of its archive, is refused before the
    // block is allocated, with the diagnostic every member kind gets.
    if (size > kMaxOggFileBytes) {
        reader.report(kMemberTooLarge);
        return false;
    }
    if (reader.available() < size) {
        uint8_t probe = 0;
        return reader.read(&probe, size); // fails on the bound check and reports it
    }
    if (size == 0) {
        refusal_ = SoundRefusal::NotVorbis;
        return false;
    }
    uint8_t* target = stream_.allocate(size);
    if (!target) {
        reader.report(kMemberOutOfMemory);
        return false;
    }
    if (!reader.read(target, size)) {
        stream_.clear();
        return false;
    }
    return openLoaded();
}

bool OggDecoder::openBytes(const uint8_t* bytes, size_t size) {
    close();
    if (!bytes || size == 0 || size > kMaxOggFileBytes) return false;
    if (!stream_.load(bytes, static_cast<uint32_t>(size))) return false;
    return openLoaded();
}

bool OggDecoder::openLoaded() {
    const ov_callbacks callbacks = memoryCallbacks();
    file_->vf = OggVorbis_File{};
    if (moreStreamStartsThan(stream_.data, stream_.size, kMaxOggStreams)) {
        stream_.clear();
        refusal_ = SoundRefusal::TooManyStreams;
        return false;
    }
    // On failure the library leaves the stream to us (it does not call close).
    if (ov_open_callbacks(&stream_, &file_->vf, nullptr, 0, callbacks) < 0) {
        stream_.clear();
        refusal_ = SoundRefusal::NotVorbis;
        return false;
    }
    open_ = true;
    const vorbis_info* info = ov_info(&file_->vf, -1);
    if (!info || info->channels < 1 || info->rate < 1) {
        close();
        refusal_ = SoundRefusal::NotVorbis;
        return false;
    }
    channels_ = info->channels;
    rate_ = static_cast<int32_t>(std::min<long>(info->rate, INT32_MAX));
    if (vorbis_comment* comments = ov_comment(&file_->vf, -1)) {
        loopStart_ = parseFrame(vorbis_comment_query(comments, "start", 0));
        loopEnd_ = parseFrame(vorbis_comment_query(comments, "end", 0));
    }
    return true;
}

int64_t OggDecoder::totalFrames() {
    if (!open_) return 0;
    const ogg_int64_t total = ov_pcm_total(&file_->vf, -1);
    return total > 0 ? total : 0;
}

int64_t OggDecoder::Span::frameAt(int64_t offset) const {
    offset = std::clamp<int64_t>(offset, 0, filled);
    if (jumpedAt < 0 || offset < jumpedAt) return from + offset;
    return loopStart + (offset - jumpedAt);
}

bool OggDecoder::seek(int64_t frame) {
    if (!open_) return false;
    int64_t end = totalFrames();
    if (loopEnd_ != 0) end = std::min<int64_t>(end, loopEnd_);
    return seekStream(std::clamp<int64_t>(frame, 0, end)) == 0;
}

// While a recording goes on and once a stream plays from memory, the position is the
// reader's own: the library may stand ahead of it, where it decoded ahead.
int64_t OggDecoder::tellStream() {
    if (served_ || recording_ == Recording::On) return readAt_;
    return ov_pcm_tell(&file_->vf);
}

long OggDecoder::readStream(uint8_t* destination, long want) {
    const int64_t frameBytes = int64_t{channels_} * 2;
    if (recording_ == Recording::On &&
        readAt_ == static_cast<int64_t>(recorded_->size()) / frameBytes) {
        const long n = recordMore(want);
        // The stream stopped reading here (the decode loop ends the recording), or the
        // recording was given up and the library stands where the reader is.
        if (n <= 0 && recording_ == Recording::On) return n;
    }
    if (served_ || recording_ == Recording::On) {
        const std::vector<uint8_t>& pcm = served_ ? *served_ : *recorded_;
        const int64_t left = static_cast<int64_t>(pcm.size()) / frameBytes - readAt_;
        const long n =
            static_cast<long>(std::min<int64_t>(want, std::max<int64_t>(left, 0) * frameBytes));
        if (n > 0) std::memcpy(destination, pcm.data() + readAt_ * frameBytes, n);
        readAt_ += n / frameBytes;
        return n;
    }
    return readLibrary(destination, want);
}

long OggDecoder::readLibrary(uint8_t* destination, long want, int* holesSkipped) {
    int holes = 0;
    long n = 0;
    do {
        n = ov_read(&file_->vf, reinterpret_cast<char*>(destination), static_cast<int>(want), 0, 2,
                    1, &bitstream_);
    } while (n == OV_HOLE && ++holes < kMaxHolesInARow);
    if (holesSkipped) *holesSkipped = holes;
    return n;
}

// ov_pcm_seek finds the target's page in the file and decodes afresh from there: where the
// library stood before (at the reader, ahead of it, at the end) does not change where it
// lands or what follows.
int OggDecoder::seekStream(int64_t frame) {
    // The library refuses a frame outside the stream before it moves anything: the stream
    // stays where it was, in memory too.
    if ((served_ || recording_ == Recording::On) && (frame < 0 || frame > totalFrames()))
        return OV_EINVAL;
    if (recording_ == Recording::On) { // a jump before the end
        recording_ = Recording::Off;
        recorded_.reset();
    }
    // Served, the library seeks all the same: whether it can, and where it lands, is its
    // own answer. Where it lands within what is served, the stream reads on from memory;
    // anywhere else (refused, or beyond what a stream that claims more than it holds
    // kept) it reads on from the library.
    const int result = ov_pcm_seek(&file_->vf, frame);
    if (served_) {
        const int64_t frameBytes = int64_t{channels_} * 2;
        if (result == 0 && frame <= static_cast<int64_t>(served_->size()) / frameBytes &&
            ov_pcm_tell(&file_->vf) == frame) {
            readAt_ = frame;
            return 0;
        }
        served_.reset();
    }
    return result;
}

void OggDecoder::recordFromStart(uint64_t limit) {
    recording_ = Recording::Off;
    recorded_.reset();
    if (!open_ || served_ || ov_pcm_tell(&file_->vf) != 0) return;
    const uint64_t frameBytes = uint64_t(channels_) * 2;
    uint64_t frames = static_cast<uint64_t>(totalFrames());
    if (loopEnd_ != 0) frames = std::min<uint64_t>(frames, uint64_t(loopEnd_));
    if (frames * frameBytes > limit) return;
    recorded_ = std::make_shared<std::vector<uint8_t>>();
    // The length the pages claim is what a whole stream decodes to: one allocation.
    recorded_->reserve(frames * frameBytes);
    recordLimit_ = limit;
    readAt_ = 0;
    recording_ = Recording::On;
}

long OggDecoder::recordMore(long want) {
    std::vector<uint8_t>& pcm = *recorded_;
    const int64_t frameBytes = int64_t{channels_} * 2;
    const int64_t at = static_cast<int64_t>(pcm.size()) / frameBytes;
    // The library hands out one packet's frames a read at most; a few packets' worth of
    // room is as fast.
    uint8_t scratch[32768];
    want = static_cast<long>(
        std::min<int64_t>(want, int64_t{sizeof scratch} - int64_t{sizeof scratch} % frameBytes));
    int holes = 0;
    const long n = readLibrary(scratch, want, &holes);
    const bool straight = holes == 0 && n <= want &&
                          (n <= 0 || (ov_pcm_tell(&file_->vf) == at + n / frameBytes &&
                                      pcm.size() + size_t(n) <= recordLimit_));
    if (!straight) {
        giveUpRecording();
        return 0;
    }
    if (n > 0) pcm.insert(pcm.end(), scratch, scratch + n);
    return n;
}

void OggDecoder::decodeAhead(uint32_t bytes) {
    const int64_t frameBytes = int64_t{channels_} * 2;
    int64_t left = bytes - bytes % frameBytes;
    while (recording_ == Recording::On && left > 0) {
        int64_t want = std::min<int64_t>(left, INT_MAX - INT_MAX % frameBytes);
        if (loopEnd_ != 0) {
            const int64_t recorded = static_cast<int64_t>(recorded_->size()) / frameBytes;
            want = std::min<int64_t>(want, std::max<int64_t>(loopEnd_ - recorded, 0) * frameBytes);
        }
        const long n = want > 0 ? recordMore(static_cast<long>(want)) : 0;
        if (recording_ != Recording::On) return;
        if (n <= 0) return recordEnd();
        left -= n;
    }
}

// The stream stopped reading: at its end, at the loop end, or at an error other than a hole
// (on a file in memory, a link the library cannot set up, which it answers again each time
// it reaches that place). Whole when the library's position is the frames recorded.
void OggDecoder::recordEnd() {
    if (recording_ != Recording::On) return;
    const int64_t frameBytes = int64_t{channels_} * 2;
    if (ov_pcm_tell(&file_->vf) != static_cast<int64_t>(recorded_->size()) / frameBytes)
        return giveUpRecording();
    recording_ = Recording::Whole;
    // From here on the stream plays from what was recorded: the loop's jumps too.
    served_ = recorded_;
}

void OggDecoder::giveUpRecording() {
    recording_ = Recording::Off;
    recorded_.reset();
    // The library decoded ahead of the reader. What it decoded up to the reader was read
    // straight from the first frame, so the file opened afresh and read straight to the
    // reader stands exactly where a decoder that never recorded would. (Only a file with a
    // hole, a position that jumps or a length it lied about gets here.)
    std::unique_ptr<uint8_t[]> block = std::move(stream_.block);
    const uint8_t* data = stream_.data;
    const uint32_t size = stream_.size;
    ov_clear(&file_->vf); // its close callback clears the stream, not the block kept here
    stream_.block = std::move(block);
    stream_.data = data;
    stream_.position = data;
    stream_.size = size;
    stream_.remaining = size;
    file_->vf = OggVorbis_File{};
    bitstream_ = 0;
    if (ov_open_callbacks(&stream_, &file_->vf, nullptr, 0, memoryCallbacks()) < 0) {
        // It opened from these bytes before; should the library refuse now, nothing plays.
        stream_.clear();
        open_ = false;
        return;
    }
    const int64_t frameBytes = int64_t{channels_} * 2;
    uint8_t scratch[16384];
    const int64_t chunk = int64_t{sizeof scratch} - int64_t{sizeof scratch} % frameBytes;
    for (int64_t tell = 0; tell >= 0 && tell < readAt_; tell = ov_pcm_tell(&file_->vf)) {
        const long want =
            static_cast<long>(std::min<int64_t>(chunk, (readAt_ - tell) * frameBytes));
        if (readLibrary(scratch, want) <= 0) break;
    }
}

OggDecoder::Pcm OggDecoder::takeRecorded() {
    if (recording_ != Recording::Whole) return nullptr;
    recording_ = Recording::Off;
    return std::exchange(recorded_, nullptr);
}

void OggDecoder::serveFrom(Pcm pcm) {
    if (!open_ || !pcm) return;
    recording_ = Recording::Off;
    recorded_.reset();
    served_ = std::move(pcm);
    readAt_ = 0;
}

bool OggDecoder::decode(uint8_t* destination, uint32_t byteCount, Span* span) {
    if (span) *span = Span{};
    if (!destination || byteCount < 1) return false;
    if (!open_) {
        std::memset(destination, 0, byteCount);
        return false;
    }
    if (span) {
        const int64_t tell = tellStream();
        span->from = tell < 0 ? 0 : tell;
        span->loopStart = loopStart_;
    }

    const int64_t frameBytes = int64_t{channels_} * 2;
    // A request that is not whole frames leaves its last partial frame silent: the library
    // hands out whole frames only.
    const uint32_t usable = static_cast<uint32_t>(byteCount - byteCount % frameBytes);
    uint32_t done = 0;
    uint32_t left = usable;
    bool jumped = false;
    bool whole = true;
    while (left > 0) {
        int64_t want = left;
        if (loopEnd_ != 0) {
            // Never read past the loop end; at or beyond it the stream has ended.
            const int64_t tell = tellStream();
            const int64_t framesLeft = tell < 0 ? 0 : std::max<int64_t>(loopEnd_ - tell, 0);
            want = std::min<int64_t>(want, framesLeft * frameBytes);
        }
        want = std::min<int64_t>(want, INT_MAX - INT_MAX % frameBytes);
        long n = 0;
        if (want > 0) {
            n = readStream(destination + done, static_cast<long>(want));
            if (n < 0 || n > want) n = 0; // any other error ends the stream here
        }
        if (n == 0) {
            recordEnd();
            if (!loop_ || jumped) {
                whole = false;
                break;
            }
            seekStream(loopStart_);
            jumped = true;
            if (span) span->jumpedAt = done / frameBytes;
            continue;
        }
        left -= static_cast<uint32_t>(n);
        done += static_cast<uint32_t>(n);
    }
    // What the stream did not fill is silence (filled last: clearing all of it first would
    // write every byte twice).
    std::memset(destination + done, 0, byteCount - done);
    if (span) span->filled = done / frameBytes;
    return whole;
}

} // namespace velmira
