// The hash a sound file is known by in the caches of decoded PCM (StaticSoundCache, and the
// music stream's MusicPcmCache): 64 bits of the file's bytes, eight bytes a step, so that a
// file is hashed every time it plays at a small fraction of what decoding it costs. The
// caches pair it with the file's length and the format the decoder found.
#pragma once

#include <cstdint>

namespace velmira {

uint64_t soundFileHash(const uint8_t* bytes, uint32_t size);

} // namespace velmira
