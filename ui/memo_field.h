// What the memo's edit field holds: the memo as Shift-JIS bytes, a caret between two
// characters, and the text the input method is composing at the caret. Everything typed
// arrives as UTF-8 from the desktop and is kept only as far as Shift-JIS can hold it, within
// a byte limit cut on a character boundary, so the field never holds half a double-byte
// character.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace velmira {

class MemoField {
  public:
    // The field holding `memo` (Shift-JIS; cut to maxBytes on a character boundary), the
    // caret at its end.
    MemoField(std::string_view memo, size_t maxBytes);

    // Committed text (UTF-8 as the desktop gives it) inserted at the caret, which moves
    // behind it. Control characters, characters Shift-JIS cannot hold and bytes that are
    // not UTF-8 are dropped; of the rest, the characters that fit within the limit are
    // kept. Composing ends.
    void type(std::string_view utf8);
    // The input method's text being composed (UTF-8) with its cursor (characters from its
    // start), shown at the caret until it is committed (type) or ends (empty text). It
    // does not count toward the limit: only what is committed does.
    void compose(std::string_view utf8, int32_t cursor);
    bool composing() const { return !composed_.empty(); }

    // The character before the caret goes (both bytes of a double-byte one).
    void backspace();
    // The character after the caret goes.
    void erase();
    void left();
    void right();
    void home() { caret_ = 0; }
    void end() { caret_ = text_.size(); }
    // The caret to a byte offset of the text, moved back to the start of the character
    // it falls in.
    void placeCaret(size_t offset);

    const std::string& text() const { return text_; }
    size_t caret() const { return caret_; }

    // What the field shows: the text with the composed text at the caret; the composed
    // bytes are [composedBegin, composedEnd), and the caret is at `caret` (inside the
    // composed text while composing). All offsets fall on character boundaries.
    struct Shown {
        std::string text;
        size_t composedBegin = 0, composedEnd = 0;
        size_t caret = 0;
    };
    Shown shown() const;

  private:
    // The start of the character before offset (0 at the start).
    size_t previousBoundary(size_t offset) const;

    size_t maxBytes_;
    std::string text_;
    size_t caret_ = 0;
    std::string composed_;     // Shift-JIS
    size_t composedCaret_ = 0; // byte offset into composed_
};

// Typed text as Shift-JIS: control characters (below 0x20, and 0x7F) are dropped, then
// every character Shift-JIS cannot hold and every byte that is not UTF-8.
std::string typedToSjis(std::string_view utf8);

} // namespace velmira
