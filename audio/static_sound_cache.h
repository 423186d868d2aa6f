// The PCM of the effects, voices and ambient sounds played lately, so that a sound played
// again fills its new static buffer from memory instead of decoding its file once more.
//
// A sound is known by its file's bytes (a 64-bit hash of them and their length, with the
// format and length the decoder found), not by its name: a file changed under the same
// name (an author's reload) is decoded again, and the same bytes under two names are
// decoded once. What is kept is the PCM the stream filled; the rest of a buffer (a file
// that claims a length it does not hold) is the silence the buffer is made with, as when
// it was decoded.
//
// Bounded in bytes: the sounds used least recently give way to a new one; a sound larger
// than the whole budget is not kept. A sound the device refuses (see SoundRefusal) never
// gets here. Main thread only (SoundChannels'); the music streams from its own decoder.
#pragma once

#include <cstdint>
#include <list>
#include <memory>
#include <vector>

#include "audio/sound_device.h"
#include "audio/sound_file_hash.h"

namespace velmira {

class OggDecoder;

class StaticSoundCache {
  public:
    static constexpr uint64_t kDefaultBudget = uint64_t{32} << 20;

    explicit StaticSoundCache(uint64_t budget = kDefaultBudget) : budget_(budget) {}

    // The static buffer of what `decoder` has open, as decodeStaticSound makes it: from
    // the PCM kept for the same file, or decoded (and then kept). Null, with why set, as
    // decodeStaticSound answers; the decoder's position is unspecified afterwards.
    std::unique_ptr<SoundBuffer> buffer(SoundDevice& device, OggDecoder& decoder,
                                        SoundRefusal& why);

    // PCM bytes kept.
    uint64_t bytes() const { return bytes_; }
    // Sounds decoded, and sounds served from memory, since the cache was made.
    uint64_t decoded() const { return decoded_; }
    uint64_t served() const { return served_; }

  private:
    struct Entry {
        SoundFileKey key;
        std::vector<uint8_t> pcm; // what the stream filled, from the buffer's start
    };
    void keep(Entry entry);

    const uint64_t budget_;
    std::list<Entry> entries_; // used most recently first
    uint64_t bytes_ = 0;
    uint64_t decoded_ = 0;
    uint64_t served_ = 0;
};

} // namespace velmira
