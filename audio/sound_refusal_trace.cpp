/*
 * Formats and rate-limits the trace line for a refused sound: each instance writes at most one
 * line per kQuietMs, and the line carries the file's channels, rate and frames unless the refusal
 * came from the decoder.
 */
#include "audio/sound_refusal_trace.h"

#include <string>

namespace velmira {
namespace {

// 音声『%s』を再生できません（%s）: %dチャンネル、%dHz、%lldフレーム
constexpr char kTraceSoundRefused[] =
    "\x89\xb9\x90\xba\x81w%s\x81x\x82\xf0\x8d\xc4\x90\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
    "\xf1\x81i%s\x81j: %d\x83`\x83\x83\x83\x93\x83l\x83\x8b\x81"
    "A%dHz\x81"
    "A%lld\x83t\x83\x8c\x81[\x83\x80";

// 音声『%s』を再生できません（%s）, for a file whose format is unknown
constexpr char kTraceSoundUnreadable[] =
    "\x89\xb9\x90\xba\x81w%s\x81x\x82\xf0\x8d\xc4\x90\xb6\x82\xc5\x82\xab\x82\xdc\x82\xb9\x82"
    "\xf1\x81i%s\x81j";

// None, which refused() never passes on, maps to an empty string.
const char* reasonText(SoundRefusal why) {
    switch (why) {
    case SoundRefusal::Channels: // チャンネル数は1か2まで
        return "\x83`\x83\x83\x83\x93\x83l\x83\x8b\x90\x94\x82\xcd"
               "1\x82\xa9"
               "2\x82\xdc\x82\xc5";
    case SoundRefusal::Rate: // 周波数は1000Hzから192000Hzまで
        return "\x8e\xfc\x94g\x90\x94\x82\xcd"
               "1000Hz\x82\xa9\x82\xe7"
               "192000Hz\x82\xdc\x82\xc5";
    case SoundRefusal::NoSamples: // サンプルがない
        return "\x83T\x83\x93\x83v\x83\x8b\x82\xaa\x82\xc8\x82\xa2";
    case SoundRefusal::TooLong: // PCMが64MiBを超える
        return "PCM\x82\xaa"
               "64MiB\x82\xf0\x92\xb4\x82\xa6\x82\xe9";
    case SoundRefusal::NoMemory: // メモリが足りない
        return "\x83\x81\x83\x82\x83\x8a\x82\xaa\x91\xab\x82\xe8\x82\xc8\x82\xa2";
    case SoundRefusal::NotVorbis: // Ogg Vorbisではない
        return "Ogg Vorbis\x82\xc5\x82\xcd\x82\xc8\x82\xa2";
    case SoundRefusal::TooManyStreams: // 論理ストリームが256を超える
        return "\x98\x5f\x97\x9d\x83\x58\x83\x67\x83\x8a\x81\x5b\x83\x80\x82\xaa"
               "256\x82\xf0\x92\xb4\x82\xa6\x82\xe9";
    case SoundRefusal::None:
        break;
    }
    return "";
}

} // namespace

void SoundRefusalTrace::refused(std::string_view folder, std::string_view name, SoundRefusal why,
                                PcmFormat format, int64_t frames) {
    // Both early returns come before the clock is read, so they leave the quiet period untouched.
    if (why == SoundRefusal::None || !trace_.enabled()) return;
    const uint32_t now = clock_.now();
    // The quiet period counts from the last line written, not the last refusal: with a line at 0
    // ms, a refusal at 600 ms is dropped and one at 1000 ms is written.
    if (written_ && platform::elapsed(lastMs_, now) < kQuietMs) return;
    written_ = true;
    lastMs_ = now;
    std::string path(folder);
    path += '\\';
    path += name;
    // A file the decoder could not open has no known format, so only the path and reason are
    // written.
    if (why == SoundRefusal::NotVorbis || why == SoundRefusal::TooManyStreams)
        trace_.format(kTraceSoundUnreadable, path.c_str(), reasonText(why));
    else
        trace_.format(kTraceSoundRefused, path.c_str(), reasonText(why), format.channels,
                      format.rate, static_cast<long long>(frames));
}

} // namespace velmira
