/*
 * Lets a just-opened track play from kept PCM or have the decoder record it, then files each whole
 * recording first in a list kept in order of use, evicting from the back to stay within the
 * budget.
 */
#include "audio/music_pcm_cache.h"

#include <algorithm>

#include "audio/sound_file_hash.h"

namespace velmira {

void MusicPcmCache::begin(OggDecoder& decoder) {
    if (!decoder.fileBytes()) return;
    const SoundFileKey key = soundFileKey(decoder);
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.key == key; });
    if (found != entries_.end()) {
        // Moving the hit to the front without copying keeps the back least recently used.
        entries_.splice(entries_.begin(), entries_, found);
        decoder.serveFrom(entries_.front().pcm);
        ++served_;
        return;
    }
    recording_ = key;
    decoder.recordFromStart(budget_);
}

void MusicPcmCache::keep(OggDecoder& decoder) {
    OggDecoder::Pcm pcm = decoder.takeRecorded();
    if (!pcm) return;
    const uint64_t cost = pcm->size();
    // Evicts least recent tracks until the new one fits or none remain.
    while (!entries_.empty() && bytes_ + cost > budget_) {
        bytes_ -= entries_.back().pcm->size();
        entries_.pop_back();
    }
    bytes_ += cost;
    entries_.push_front(Entry{recording_, std::move(pcm)});
    ++kept_;
}

} // namespace velmira
