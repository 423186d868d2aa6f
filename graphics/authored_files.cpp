/*
 * Turns an author's loose files into what the engine reads, as the archive index's converter:
 * converts picks the names, and convert rewrites a text to Shift-JIS or a refused picture into one
 * the decoder accepts. Only a text that cannot be converted fails; a picture is accepted whether
 * converted or kept.
 */
#include "graphics/authored_files.h"

#include <cstdio>
#include <utility>

#include "graphics/png_decoder.h"
#include "platform/png_conversion.h"
#include "resource/sjis.h"
#include "resource/source_text.h"

namespace velmira {

AuthoredPicture storeAuthoredPicture(std::vector<uint8_t>& bytes) {
    AuthoredPicture picture;
    picture.refusal = pngHeaderRefusal(bytes.data(), bytes.size());
    // A null refusal means the decoder draws the bytes as they are, so they stay untouched.
    if (!picture.refusal) return picture;
    std::vector<uint8_t> converted;
    // On failure bytes remain the author's file, so the decoder later says why it cannot draw it.
    if (!platform::convertPngToPlain(bytes.data(), bytes.size(),
                                     {kMaxPictureSide, kMaxPictureBytes}, converted,
                                     picture.description, picture.error))
        return picture;
    picture.converted = true;
    bytes = std::move(converted);
    return picture;
}

bool AuthoredFiles::converts(std::string_view name) const {
    return isSourceTextName(name) || sjis::endsWithIgnoringCase(name, ".png");
}

bool AuthoredFiles::convert(std::string_view name, std::vector<uint8_t>& bytes,
                            std::string& reason) const {
    if (isSourceTextName(name)) {
        SourceText text;
        if (!convertSourceText({reinterpret_cast<const char*>(bytes.data()), bytes.size()}, text)) {
            // The reason names the text and its line as a failing line does; the character
            // by its number alone, as the trace is Shift-JIS, which cannot hold it.
            char place[64];
            std::snprintf(place, sizeof place, ":%u: column %u: ", text.line, text.column);
            char what[64];
            // A refused character of zero marks a byte that is not UTF-8 rather than a character.
            if (text.refused == 0) {
                std::snprintf(what, sizeof what, "the byte 0x%02X is not UTF-8", text.badByte);
            } else {
                std::snprintf(what, sizeof what, "U+%04X has no Shift-JIS spelling",
                              static_cast<unsigned>(text.refused));
            }
            reason = std::string(name) + place + what;
            return false;
        }
        // Bytes are replaced only when the text was UTF-8 or its line ends were mended; otherwise
        // the file already is what the engine reads.
        if (text.fromUtf8 || text.lineEndsMended)
            bytes.assign(text.bytes.begin(), text.bytes.end());
        return true;
    }
    // Any other name is taken as a picture, and its outcome never fails the call.
    storeAuthoredPicture(bytes);
    return true;
}

} // namespace velmira
