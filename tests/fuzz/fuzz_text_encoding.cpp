// Tells the input's encoding as lint does (where it stops being Shift-JIS, whether it is
// UTF-8) and reads it as configuration key lines, checking what each answer promises.
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "resource/config.h"
#include "resource/sjis.h"
#include "resource/text_lines.h"

namespace {

bool hasBlank(std::string_view text) {
    return text.find(' ') != std::string_view::npos || text.find('\t') != std::string_view::npos;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const size_t bad = velmira::sjis::firstInvalidByte(text);
    if (bad != std::string_view::npos) {
        if (bad >= size) std::abort();
        // Everything before it is Shift-JIS on its own.
        if (velmira::sjis::firstInvalidByte(text.substr(0, bad)) != std::string_view::npos)
            std::abort();
    }
    if (velmira::sjis::looksLikeUtf8(text)) {
        bool beyondAscii = false;
        for (const uint8_t b : text) {
            if (b == 0xC0 || b == 0xC1 || b >= 0xF5) std::abort();
            beyondAscii = beyondAscii || b >= 0x80;
        }
        if (!beyondAscii) std::abort();
    }
    velmira::TextLines lines;
    lines.assign(text);
    velmira::forEachConfigKey(lines, [&](int index, const velmira::ConfigKeyLine& key) {
        if (index < 0 || index >= lines.count()) std::abort();
        if (key.group.empty() || key.section.empty() || hasBlank(key.value)) std::abort();
        if (!key.cut.empty() &&
            (velmira::sjis::isBlank(key.cut.front()) || velmira::sjis::isBlank(key.cut.back())))
            std::abort();
    });
    return 0;
}
