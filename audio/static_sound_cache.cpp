#include "audio/static_sound_cache.h"

#include <algorithm>
#include <cstring>

#include "audio/ogg_decoder.h"
#include "audio/sound_channels.h"
#include "audio/sound_file_hash.h"

namespace velmira {

std::unique_ptr<SoundBuffer> StaticSoundCache::buffer(SoundDevice& device, OggDecoder& decoder,
                                                      SoundRefusal& why) {
    if (!decoder.fileBytes()) return decodeStaticSound(device, decoder, why);
    Entry key{soundFileKey(decoder), {}};
    const auto found = std::find_if(entries_.begin(), entries_.end(),
                                    [&](const Entry& e) { return e.key == key.key; });
    if (found == entries_.end()) {
        uint32_t filled = 0;
        std::unique_ptr<SoundBuffer> made = decodeStaticSound(device, decoder, why, &filled);
        if (!made) return made;
        ++decoded_;
        // Copied out of the new buffer, which is not playing yet: the decoder wrote into the
        // buffer's own memory, and only a sound that is kept costs a second copy.
        if (filled > budget_) return made;
        SoundBuffer::Region first, second;
        if (filled > 0) {
            if (!made->lock(0, filled, first, second)) return made;
            key.pcm.assign(first.data, first.data + first.bytes);
            if (second.data) key.pcm.insert(key.pcm.end(), second.data, second.data + second.bytes);
            made->unlock();
        }
        keep(std::move(key));
        return made;
    }
    entries_.splice(entries_.begin(), entries_, found);
    const Entry& entry = entries_.front();
    // The same bytes were played before, so the device takes them as it did then.
    const PcmFormat format{entry.key.channels, entry.key.rate};
    why = bufferRefusal(format, static_cast<uint64_t>(entry.key.frames));
    if (why != SoundRefusal::None) return nullptr;
    const uint32_t size =
        static_cast<uint32_t>(entry.key.frames) * static_cast<uint32_t>(format.blockAlign());
    std::unique_ptr<SoundBuffer> made = device.createBuffer(format, size, BufferKind::Static);
    SoundBuffer::Region first, second;
    if (!made || !made->lock(0, size, first, second)) {
        why = SoundRefusal::NoMemory;
        return nullptr;
    }
    // A new buffer is silent past what the stream filled, as a decoded one is.
    const uint32_t intoFirst = std::min<uint32_t>(first.bytes, uint32_t(entry.pcm.size()));
    if (intoFirst > 0) std::memcpy(first.data, entry.pcm.data(), intoFirst);
    if (intoFirst < entry.pcm.size())
        std::memcpy(second.data, entry.pcm.data() + intoFirst, entry.pcm.size() - intoFirst);
    made->unlock();
    ++served_;
    return made;
}

void StaticSoundCache::keep(Entry entry) {
    const uint64_t cost = entry.pcm.size();
    while (!entries_.empty() && bytes_ + cost > budget_) {
        bytes_ -= entries_.back().pcm.size();
        entries_.pop_back();
    }
    bytes_ += cost;
    entries_.push_front(std::move(entry));
}

} // namespace velmira
