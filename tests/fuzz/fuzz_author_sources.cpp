// What velmira-tool pack makes of an author's files, on arbitrary bytes: each input goes
// to the text converter and to the picture converter. A converted text has a carriage
// return before every line feed, and one left as it was is the file itself; a converted
// picture is one the engine's decoder takes. Pictures are bounded to a million pixels, as
// in the decoder's target.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/png_decoder.h"
#include "platform/png_conversion.h"
#include "resource/source_text.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    velmira::SourceText text;
    const std::string_view file(reinterpret_cast<const char*>(data), size);
    if (velmira::convertSourceText(file, text)) {
        if (!text.fromUtf8 && !text.lineEndsMended && text.bytes != file) std::abort();
        for (size_t i = 0; i < text.bytes.size(); ++i)
            if (text.bytes[i] == '\n' && (i == 0 || text.bytes[i - 1] != '\r')) std::abort();
    } else if (text.line == 0 || text.column == 0 || text.problem().empty()) {
        std::abort();
    }

    std::vector<uint8_t> out;
    std::string description, error;
    if (velmira::platform::convertPngToPlain(data, size, {1024, 4u << 20}, out, description,
                                             error)) {
        if (velmira::pngHeaderRefusal(out.data(), out.size())) std::abort();
        velmira::OwnedSurface surface;
        if (!velmira::decodePng(out.data(), out.size(), surface)) std::abort();
    }
    return 0;
}
