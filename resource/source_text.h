// An author's text file - a script, a configuration file, a definition file - as the
// engine reads it: Shift-JIS with CR LF line ends. Editors write UTF-8 with LF by default,
// so a file in UTF-8 - one that starts with a byte-order mark, or that is valid UTF-8 and
// holds a character beyond ASCII - is converted to Shift-JIS; anything else is taken for
// Shift-JIS. In both, a line feed that follows no carriage return gets one (a LF is never
// part of a Shift-JIS character), since the engine would read the two lines as one. A
// Shift-JIS text with CR LF line ends is kept byte for byte.
//
// A Shift-JIS text that happens to be valid UTF-8 too (a line of nothing but half-width
// katakana pairs, say) would be read as UTF-8: real Shift-JIS scripts hold kanji or kana,
// whose byte pairs never form UTF-8.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmira {

struct SourceText {
    std::string bytes;           // what the game reads
    bool fromUtf8 = false;       // it was converted from UTF-8
    bool lineEndsMended = false; // LF line ends became CR LF
    // When it cannot be converted: the place (1-based; the column counts characters) and
    // the character Shift-JIS cannot hold, 0 for a byte that is not UTF-8 (in badByte).
    uint32_t line = 0;
    uint32_t column = 0;
    char32_t refused = 0;
    uint8_t badByte = 0;

    // Why it cannot be converted, in a few words: "U+00E9 (é) has no Shift-JIS spelling".
    std::string problem() const;
};

// Whether a member of this name is one of the texts the engine reads as lines: scripts,
// configuration and maps (.txt) and layer definitions (.img). Case is ignored.
bool isSourceTextName(std::string_view name);

// Whether file is taken for UTF-8 (a byte-order mark, or valid UTF-8 beyond ASCII): the
// texts convertSourceText converts.
bool isUtf8SourceText(std::string_view file);

// Converts file into out; false, with the place and the character in out, when a
// character has no Shift-JIS spelling or a UTF-8 text holds a byte that is not UTF-8.
bool convertSourceText(std::string_view file, SourceText& out);

} // namespace velmira
