// The Ogg Vorbis decoder on arbitrary bytes: it must refuse or decode, never read or
// write out of bounds and never hang. Each input is decoded looping for a few refills,
// so that the loop points and the jump back are exercised too.
//
// The same refills, and a seek to a position a refill named, are decoded by a decoder
// that records the stream (and decodes ahead into the recording) and, when the recording
// was kept whole, by one that plays from it: the bytes, spans and answers must be those
// of the plain decoder, whatever the file holds.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "audio/ogg_decoder.h"
#include "resource/archive.h"

namespace {

struct Played {
    std::vector<uint8_t> bytes;
    std::vector<int64_t> answers;
    bool operator==(const Played&) const = default;
};

// Four refills, then a seek to the frame heard 1000 frames into the second, and one more.
Played play(velmira::OggDecoder& decoder, bool ahead) {
    Played out;
    // An odd size on purpose: the last partial frame must stay silent.
    std::vector<uint8_t> piece(16383);
    int64_t saved = 0;
    for (int i = 0; i < 6; ++i) {
        if (i == 4) {
            out.answers.push_back(decoder.seek(saved));
            continue;
        }
        velmira::OggDecoder::Span span;
        out.answers.push_back(
            decoder.decode(piece.data(), static_cast<uint32_t>(piece.size()), &span));
        for (int64_t v : {span.from, span.jumpedAt, span.filled, span.loopStart})
            out.answers.push_back(v);
        if (i == 1) saved = span.frameAt(1000);
        out.bytes.insert(out.bytes.end(), piece.begin(), piece.end());
        if (ahead) decoder.decodeAhead(40000);
    }
    return out;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static velmira::Trace trace;
    static velmira::ArchiveIndex archives("/nonexistent/", trace);
    velmira::OggDecoder decoder(archives), recorder(archives), served(archives);
    if (!decoder.openBytes(data, size)) return 0;
    decoder.totalFrames();
    decoder.setLoop(true);
    const Played plain = play(decoder, false);

    if (!recorder.openBytes(data, size)) std::abort();
    recorder.setLoop(true);
    recorder.recordFromStart(uint64_t{1} << 20);
    if (!(play(recorder, true) == plain)) std::abort();
    const velmira::OggDecoder::Pcm pcm = recorder.takeRecorded();
    if (!pcm) return 0;
    if (!served.openBytes(data, size)) std::abort();
    served.setLoop(true);
    served.serveFrom(pcm);
    if (!(play(served, false) == plain)) std::abort();
    return 0;
}
