#include "resource/source_text.h"

#include <cstdio>

#include "platform/encoding.h"
#include "resource/sjis.h"

namespace velmira {
namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// The code point at the start of text and its length in bytes; length 0 for a byte that
// does not begin a valid UTF-8 sequence (overlong forms and surrogates included).
char32_t decodeUtf8(std::string_view text, size_t& length) {
    length = 0;
    if (text.empty()) return 0;
    const auto byte = [&](size_t i) { return static_cast<uint8_t>(text[i]); };
    const uint8_t lead = byte(0);
    if (lead < 0x80) {
        length = 1;
        return lead;
    }
    size_t size = 0;
    char32_t code = 0;
    char32_t least = 0;
    if ((lead & 0xE0) == 0xC0) {
        size = 2, code = lead & 0x1F, least = 0x80;
    } else if ((lead & 0xF0) == 0xE0) {
        size = 3, code = lead & 0x0F, least = 0x800;
    } else if ((lead & 0xF8) == 0xF0) {
        size = 4, code = lead & 0x07, least = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < size) return 0;
    for (size_t i = 1; i < size; ++i) {
        if ((byte(i) & 0xC0) != 0x80) return 0;
        code = code << 6 | (byte(i) & 0x3F);
    }
    if (code < least || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) return 0;
    length = size;
    return code;
}

// Where text stops being UTF-8; npos when it is UTF-8 throughout.
size_t firstNonUtf8Byte(std::string_view text) {
    for (size_t at = 0; at < text.size();) {
        size_t length = 0;
        decodeUtf8(text.substr(at), length);
        if (length == 0) return at;
        at += length;
    }
    return std::string_view::npos;
}

// text with a carriage return before every line feed that follows none; false when there
// was none to add.
bool mendLineEnds(std::string_view text, std::string& out) {
    size_t bare = 0;
    for (size_t i = 0; i < text.size(); ++i)
        bare += text[i] == '\n' && (i == 0 || text[i - 1] != '\r');
    if (bare == 0) return false;
    out.clear();
    out.reserve(text.size() + bare);
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\n' && (i == 0 || text[i - 1] != '\r')) out += '\r';
        out += text[i];
    }
    return true;
}

// The 1-based line and column (in characters) of byte offset at of text.
void placeOf(std::string_view text, size_t at, uint32_t& line, uint32_t& column) {
    line = 1;
    size_t lineStart = 0;
    for (size_t i = 0; i < at; ++i) {
        if (text[i] == '\n' || (text[i] == '\r' && (i + 1 >= text.size() || text[i + 1] != '\n'))) {
            ++line;
            lineStart = i + 1;
        }
    }
    column = 1;
    for (size_t i = lineStart; i < at;) {
        size_t length = 0;
        decodeUtf8(text.substr(i), length);
        i += length ? length : 1;
        ++column;
    }
}

} // namespace

std::string SourceText::problem() const {
    char text[96];
    if (refused == 0) {
        std::snprintf(text, sizeof text, "the byte 0x%02X is not UTF-8", badByte);
        return text;
    }
    std::snprintf(text, sizeof text, "U+%04X", static_cast<unsigned>(refused));
    std::string out = text;
    // The character itself, unless it is a control character that would garble the line.
    if (refused >= 0x20 && refused != 0x7F && (refused < 0x80 || refused >= 0xA0)) {
        std::string utf8;
        const char32_t c = refused;
        if (c < 0x80) {
            utf8 += static_cast<char>(c);
        } else if (c < 0x800) {
            utf8 += static_cast<char>(0xC0 | c >> 6);
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            utf8 += static_cast<char>(0xE0 | c >> 12);
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            utf8 += static_cast<char>(0xF0 | c >> 18);
            utf8 += static_cast<char>(0x80 | (c >> 12 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c >> 6 & 0x3F));
            utf8 += static_cast<char>(0x80 | (c & 0x3F));
        }
        out += " (" + utf8 + ")";
    }
    return out + " has no Shift-JIS spelling";
}

bool isSourceTextName(std::string_view name) {
    return sjis::endsWithIgnoringCase(name, ".txt") || sjis::endsWithIgnoringCase(name, ".img");
}

bool isUtf8SourceText(std::string_view file) {
    return file.substr(0, kByteOrderMark.size()) == kByteOrderMark || sjis::looksLikeUtf8(file);
}

bool convertSourceText(std::string_view file, SourceText& out) {
    out = SourceText{};
    const bool marked = file.substr(0, kByteOrderMark.size()) == kByteOrderMark;
    const std::string_view text = marked ? file.substr(kByteOrderMark.size()) : file;
    std::string sjis;
    if (isUtf8SourceText(file)) {
        out.fromUtf8 = true;
        // Only a text with a byte-order mark can be other than UTF-8 here.
        const size_t invalidAt = firstNonUtf8Byte(text);
        size_t at = invalidAt;
        if (invalidAt == std::string_view::npos && platform::utf8ToSjisExactly(text, sjis, at))
            at = std::string_view::npos;
        if (at != std::string_view::npos) {
            placeOf(text, at, out.line, out.column);
            size_t length = 0;
            out.refused = invalidAt == at ? 0 : decodeUtf8(text.substr(at), length);
            if (out.refused == 0) out.badByte = static_cast<uint8_t>(text[at]);
            return false;
        }
    } else {
        sjis.assign(file);
    }
    out.lineEndsMended = mendLineEnds(sjis, out.bytes);
    if (!out.lineEndsMended) out.bytes = std::move(sjis);
    return true;
}

} // namespace velmira
