// How a sound file is known in the caches of decoded PCM (StaticSoundCache, and the music
// stream's MusicPcmCache): by its bytes, not its name, so that a file changed under its
// name is decoded again and the same bytes under two names are decoded once. The hash is
// 64 bits of the file's bytes, eight bytes a step, so that a file is hashed every time it
// plays at a small fraction of what decoding it costs; it goes with the file's length and
// the format and length the decoder found.
#pragma once

#include <cstdint>

namespace velmira {

class OggDecoder;

struct SoundFileKey {
    uint64_t hash = 0;
    uint32_t fileSize = 0;
    int32_t channels = 0;
    int32_t rate = 0;
    int64_t frames = 0;
    friend bool operator==(const SoundFileKey&, const SoundFileKey&) = default;
};
// The key of the file `decoder` has open; its bytes must be in memory (fileBytes()).
SoundFileKey soundFileKey(OggDecoder& decoder);

} // namespace velmira
