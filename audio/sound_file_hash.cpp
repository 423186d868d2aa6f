/*
 * Keys a decoded sound by its content: a 64-bit hash of the open file's bytes, plus its size and
 * the decoder's channels, rate and frame count.
 */
#include "audio/sound_file_hash.h"

#include <cstring>

#include "audio/ogg_decoder.h"

namespace velmira {
namespace {

uint64_t soundFileHash(const uint8_t* bytes, uint32_t size) {
    constexpr uint64_t kMultiplier = 0x9E3779B97F4A7C15ull;
    uint64_t h = (uint64_t{size} + 1) * kMultiplier;
    uint32_t i = 0;
    for (; i + 8 <= size; i += 8) {
        uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        h = (h ^ word) * kMultiplier;
        h ^= h >> 32;
    }
    uint64_t tail = 0;
    // The 0 to 7 leftover bytes go into a zeroed word: for size 13 the loop stops at i = 8 and
    // copies the last 5.
    std::memcpy(&tail, bytes + i, size - i);
    h = (h ^ tail) * kMultiplier;
    return h ^ (h >> 29);
}

} // namespace

SoundFileKey soundFileKey(OggDecoder& decoder) {
    SoundFileKey key;
    key.hash = soundFileHash(decoder.fileBytes(), decoder.fileSize());
    key.fileSize = decoder.fileSize();
    key.channels = decoder.channels();
    key.rate = decoder.rate();
    key.frames = decoder.totalFrames();
    return key;
}

} // namespace velmira
