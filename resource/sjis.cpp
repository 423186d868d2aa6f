/*
 * Case-insensitive comparisons and encoding checks over Shift-JIS byte text, built on the inline
 * helpers of sjis.h. Every walk steps by characterLength, so a trail byte is never lowered and
 * never taken for the start of a character. The prefix and suffix tests add a character-boundary
 * check to the folded comparison. firstInvalidByte and looksLikeUtf8 judge raw bytes on their own.
 */
#include "resource/sjis.h"

namespace velmira::sjis {

std::string lowerAscii(std::string_view text) {
    std::string out(text);
    // Stepping by characterLength keeps the trail byte 0x41 of "ア" (83 41) from becoming 0x61.
    for (size_t i = 0; i < out.size(); i += characterLength(out, i))
        out[i] = lowerAsciiByte(out[i]);
    return out;
}

bool startsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    if (!equalFolded(text, prefix, prefix.size())) return false;
    // A prefix that ends in the middle of one of text's characters does not match.
    size_t i = 0;
    while (i < prefix.size())
        i += characterLength(text, i);
    return i == prefix.size();
}

bool endsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    if (text.size() < suffix.size()) return false;
    // The suffix must start on a character boundary of text.
    size_t i = 0;
    const size_t start = text.size() - suffix.size();
    // Whether a byte is a trail byte depends on all the bytes before it, so the boundary at start
    // is found only by walking from 0.
    while (i < start)
        i += characterLength(text, i);
    return i == start && equalsIgnoringCase(text.substr(start), suffix);
}

bool lessIgnoringCase(std::string_view a, std::string_view b) {
    const std::string la = lowerAscii(a), lb = lowerAscii(b);
    // Names equal after folding fall back to raw byte order, so "ABC" sorts before "abc" and no
    // two distinct names tie.
    return la != lb ? la < lb : a < b;
}

size_t firstInvalidByte(std::string_view text) {
    for (size_t i = 0; i < text.size(); ++i) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b == 0x80 || b == 0xA0 || b >= 0xFD) return i;
        if (!isLeadByte(b)) continue;
        if (i + 1 == text.size()) return i;
        const auto trail = static_cast<uint8_t>(text[i + 1]);
        // A trail byte must be 0x40-0xFC but not 0x7F; after a valid one, ++i steps past it.
        if (trail < 0x40 || trail == 0x7F || trail > 0xFC) return i;
        ++i;
    }
    return std::string_view::npos;
}

bool looksLikeUtf8(std::string_view text) {
    bool beyondAscii = false;
    for (size_t i = 0; i < text.size();) {
        const auto b = static_cast<uint8_t>(text[i]);
        if (b < 0x80) {
            ++i;
            continue;
        }
        size_t length = 0;
        uint32_t code = 0;
        if (b >= 0xC2 && b <= 0xDF) {
            length = 2;
            code = b & 0x1Fu;
        } else if (b >= 0xE0 && b <= 0xEF) {
            length = 3;
            code = b & 0x0Fu;
        } else if (b >= 0xF0 && b <= 0xF4) {
            length = 4;
            code = b & 0x07u;
        } else {
            return false;
        }
        if (i + length > text.size()) return false;
        for (size_t k = 1; k < length; ++k) {
            const auto c = static_cast<uint8_t>(text[i + k]);
            if ((c & 0xC0u) != 0x80u) return false;
            code = (code << 6) | (c & 0x3Fu);
        }
        // Indexed by length, these smallest code points reject overlong forms: E0 80 80 decodes to
        // 0, below 0x800.
        static constexpr uint32_t kSmallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < kSmallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF))
            return false;
        beyondAscii = true;
        i += length;
    }
    // A text of ASCII only, empty included, gives false.
    return beyondAscii;
}

} // namespace velmira::sjis
