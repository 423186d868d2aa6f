// The PCM of the music tracks played lately, so that a track looping back, started again
// or resumed at a saved position plays from memory instead of decoding its file once more.
//
// A track is kept when its stream was decoded straight through from its first frame to
// where it stops reading (its end, its loop end, or an error that ended it): no start at
// another frame, no hole, no position that jumps (OggDecoder::recordFromStart). A track is
// known, as StaticSoundCache knows a sound, by its file's bytes (the same hash and their
// length) and the format and length the decoder found: a file changed under its name is
// decoded again.
//
// Bounded in bytes: a track larger than the budget is never kept (its recording is given
// up as soon as it passes the budget), and the tracks used least recently give way to a
// new one. Owned by the MusicStream; see there for the threads that use it.
#pragma once

#include <cstdint>
#include <list>

#include "audio/ogg_decoder.h"
#include "audio/sound_file_hash.h"

namespace velmira {

class MusicPcmCache {
  public:
    static constexpr uint64_t kDefaultBudget = uint64_t{32} << 20;

    explicit MusicPcmCache(uint64_t budget = kDefaultBudget) : budget_(budget) {}

    // Right after `decoder` opened a track, before it seeks or decodes: it plays from the
    // PCM kept of the same file, or records what it decodes for keep().
    void begin(OggDecoder& decoder);
    // After `decoder` decoded: keeps the track begin() had it record, once it is whole.
    void keep(OggDecoder& decoder);

    // PCM bytes kept.
    uint64_t bytes() const { return bytes_; }
    // Tracks kept, and tracks served from memory, since the cache was made.
    uint64_t kept() const { return kept_; }
    uint64_t served() const { return served_; }

  private:
    struct Entry {
        SoundFileKey key;
        OggDecoder::Pcm pcm;
    };

    const uint64_t budget_;
    std::list<Entry> entries_; // used most recently first
    SoundFileKey recording_;   // the track the decoder records, when it does
    uint64_t bytes_ = 0;
    uint64_t kept_ = 0;
    uint64_t served_ = 0;
};

} // namespace velmira
