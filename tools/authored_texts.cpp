/*
 * Converts an author's loose text in place when its name marks it as source text, returning false
 * with the converter's problem when the text cannot be converted.
 */
#include "tools/authored_texts.h"

#include "resource/source_text.h"

namespace velmira::tool {

bool AuthoredTexts::converts(std::string_view name) const {
    return isSourceTextName(name);
}

bool AuthoredTexts::convert(std::string_view, std::vector<uint8_t>& bytes,
                            std::string& reason) const {
    SourceText text;
    if (!convertSourceText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, text)) {
        reason = text.problem();
        return false;
    }
    // Otherwise the converted text matches the input, so the bytes are kept as read.
    if (text.fromUtf8 || text.lineEndsMended) bytes.assign(text.bytes.begin(), text.bytes.end());
    return true;
}

} // namespace velmira::tool
