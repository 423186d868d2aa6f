// The Ogg Vorbis decoder of every sound: a file is read whole into memory and decoded on
// demand to signed 16-bit little-endian PCM, interleaved, in the file's own channel count
// and rate.
//
// Loop points come from the Vorbis comments "start" and "end" (the first occurrence of
// each, decimal sample frames): the stream is taken as ended at frame "end" (0 or absent:
// its real end), and a looping decoder then goes on from frame "start" (absent: 0).
// A negative value counts as absent.
//
// Decode fills exactly the bytes asked for and pads with silence. Within one call the
// stream jumps back to the loop start at most once, so a looping sound shorter than a
// request plays once or twice and leaves the rest of that request silent.
//
// Limits, on purpose: a file above kMaxOggFileBytes is refused before anything is
// allocated, and a chained file of more than kMaxOggStreams logical streams before the
// library reads its headers (it keeps every link's setup in memory: a file of thousands
// of tiny links would cost hundreds of megabytes and seconds to open). Hostile files fail
// to open or decode to silence; no input makes the decoder read or write outside its
// buffers or loop forever.
//
// Not thread-safe: one thread at a time (the music decoder belongs to the streaming
// thread while that runs).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string_view>
#include <vector>

#include "audio/sound_device.h"

namespace velmira {

class ArchiveIndex;

// Larger than any sound a game ships (an hour of music at 192 kbit/s is about 86 MiB).
inline constexpr uint32_t kMaxOggFileBytes = 128u << 20;
// A game's sound is one stream; a few chained pieces are conceivable, hundreds are not.
inline constexpr uint32_t kMaxOggStreams = 256;

// The file as the decoding library reads it: one block owned by the stream, with the
// file's bytes starting at its first 8-byte-aligned address. The four functions are the
// library's read, seek, close and tell callbacks; datasource is the OggMemoryStream.
struct OggMemoryStream {
    std::unique_ptr<uint8_t[]> block; // size + 7 bytes
    const uint8_t* data = nullptr;    // the file's first byte inside block
    const uint8_t* position = nullptr;
    uint32_t size = 0;
    uint32_t remaining = 0; // bytes from position to the end

    // Copies size bytes into a fresh block; false (and the stream empty) when size is
    // above kMaxOggFileBytes.
    bool load(const uint8_t* bytes, uint32_t size);
    // Allocates the block for size bytes and points data, position, size and remaining at
    // it, for the caller to fill the size bytes at data. False above kMaxOggFileBytes.
    uint8_t* allocate(uint32_t size);
    void clear();

    // fread-like: copies min(elementSize * count, remaining) bytes and answers the whole
    // elements copied; 0 when nothing is loaded or elementSize is 0.
    static size_t read(void* destination, size_t elementSize, size_t count, void* datasource);
    // origin as fseek (0 start, 1 current, 2 end). The new position must lie within the
    // file (0 ... size inclusive); otherwise -1 and nothing moves.
    static int seek(void* datasource, int64_t offset, int origin);
    static int close(void* datasource); // frees the block; always 0
    static long tell(void* datasource); // size - remaining
};

class OggDecoder {
  public:
    explicit OggDecoder(const ArchiveIndex& archives);
    ~OggDecoder();
    OggDecoder(const OggDecoder&) = delete;
    OggDecoder& operator=(const OggDecoder&) = delete;

    // Closes what was open (clearing loop, loop points and bitstream), then reads
    // folder\name through the archives and opens it. False for an empty name, a missing
    // or unreadable member, a file above the limits or one that is not Ogg Vorbis. A member
    // that cannot be read whole (missing, refused, above kMaxOggFileBytes, cut short by
    // its archive's end, no memory for it) has the archive's reason or diagnostic on the
    // trace; one read but not opened says why in refusal(), for the channel to trace.
    bool open(std::string_view folder, std::string_view name);
    // Why the last open of a file that was read failed: NotVorbis (not Ogg Vorbis, or no
    // channels or rate), TooManyStreams (above kMaxOggStreams); None otherwise.
    SoundRefusal refusal() const { return refusal_; }
    // The same for a file already in memory (copied; the caller keeps bytes).
    bool openBytes(const uint8_t* bytes, size_t size);
    // Fills exactly byteCount bytes at destination: decoded PCM, silence where no sound is
    // left. True when all of it came from the stream. False, with destination silent, when
    // destination is null, byteCount is 0 or nothing is open.
    //
    // span, when given, tells where the bytes came from, so that the frame heard at any
    // point of them can be found again (framesAt).
    struct Span {
        int64_t from = 0;      // the stream frame of the first byte
        int64_t jumpedAt = -1; // frames into the request where the loop start followed
        int64_t filled = 0;    // frames that came from the stream; silence after them
        int64_t loopStart = 0;
        // The stream frame of the request's frame `offset`; past what was filled, the frame
        // after the last one that was.
        int64_t frameAt(int64_t offset) const;
    };
    bool decode(uint8_t* destination, uint32_t byteCount, Span* span = nullptr);
    // Moves to the stream frame `frame` (exact to the frame; clamped to the stream, and to
    // the loop end when there is one). False when nothing is open or the library refuses.
    bool seek(int64_t frame);
    // Sample frames of the whole stream (all bitstreams); 0 when closed or unknown.
    int64_t totalFrames();
    void close();

    // The PCM of a stream decoded straight through, kept to be played again from memory
    // (the music stream's MusicPcmCache). Signed 16-bit frames from frame 0 up to where the
    // stream stopped reading: its end, the loop end, or an error that ended it.
    using Pcm = std::shared_ptr<const std::vector<uint8_t>>;
    // Right after open(): from now on the library decodes into a recording of the stream,
    // from frame 0 on, and decode() reads from that recording (decoding more when it gets to
    // its end); decodeAhead() decodes further ahead of the reader. Once the stream stopped
    // reading, it plays on from what was recorded (serveFrom), the loop's jumps too.
    // Nothing is recorded when the stream would be larger than `limit` bytes (as far as its
    // length and loop end tell) or when the position is not 0. The recording is given up
    // when it passes `limit`, at a hole in the data, when the library's position jumps (it
    // found another position in a page than the frames read), or at a seek before the end;
    // decode() then goes on from the library exactly where it was, as if nothing had been
    // recorded.
    void recordFromStart(uint64_t limit);
    // Up to `bytes` more of the stream into the recording, while there is one.
    void decodeAhead(uint32_t bytes);
    // The whole PCM recorded, moved out, once the stream stopped reading; null otherwise.
    Pcm takeRecorded();
    // Until the next open() or close(), decode() reads `pcm` instead of the library: `pcm`
    // must be what recordFromStart kept of the same bytes. The answers, the bytes and the
    // spans are those of the library's decoding, including where the stream ends and the
    // loop's jump. A seek (the loop's jump too) is still the library's: where it refuses,
    // or lands beyond what `pcm` holds (a stream that claims more than it held), the
    // library reads on from there.
    void serveFrom(Pcm pcm);
    bool serving() const { return served_ != nullptr; }

    bool isOpen() const { return open_; }
    // The file's bytes as read, while it is open (null and 0 otherwise).
    const uint8_t* fileBytes() const { return open_ ? stream_.data : nullptr; }
    uint32_t fileSize() const { return open_ ? stream_.size : 0; }
    int32_t channels() const { return channels_; }
    int32_t rate() const { return rate_; }
    bool loop() const { return loop_; }
    void setLoop(bool loop) { loop_ = loop; }
    int32_t loopStart() const { return loopStart_; }
    int32_t loopEnd() const { return loopEnd_; }

  private:
    bool openLoaded();
    // The decode loop's three steps, on the library or on the PCM served: the position in
    // frames (ov_pcm_tell), one read of at most `want` bytes (ov_read, holes skipped: bytes,
    // 0 at the end, below 0 for an error) and a seek (ov_pcm_seek: 0 or an error).
    int64_t tellStream();
    long readStream(uint8_t* destination, long want);
    // One library read of at most `want` bytes, as ov_read answers but that holes in the
    // data are skipped (a bounded number in a row; how many in holesSkipped).
    long readLibrary(uint8_t* destination, long want, int* holesSkipped = nullptr);
    int seekStream(int64_t frame);
    // One library read of at most `want` bytes onto the recording's end, as readStream
    // answers; the recording given up (answer 0) when the read was not straight on.
    long recordMore(long want);
    // The stream stopped reading at the recording's end: whole, or given up.
    void recordEnd();
    // Drops the recording; the library is opened afresh and read to the reader's frame.
    void giveUpRecording();

    const ArchiveIndex& archives_;
    struct VorbisFile; // the library's handle, kept out of this header
    std::unique_ptr<VorbisFile> file_;
    OggMemoryStream stream_;
    bool open_ = false;
    int32_t channels_ = 0;
    int32_t rate_ = 0;
    int bitstream_ = 0;
    bool loop_ = false;
    int32_t loopStart_ = 0; // sample frames
    int32_t loopEnd_ = 0;   // sample frames; 0 = the real end
    SoundRefusal refusal_ = SoundRefusal::None;
    enum class Recording { Off, On, Whole };
    Recording recording_ = Recording::Off;
    std::shared_ptr<std::vector<uint8_t>> recorded_;
    uint64_t recordLimit_ = 0;
    Pcm served_;
    int64_t readAt_ = 0; // the frame decode() reads next, from the recording or served_
};

} // namespace velmira
