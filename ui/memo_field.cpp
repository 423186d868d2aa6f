#include "ui/memo_field.h"

#include <algorithm>

#include "platform/encoding.h"
#include "resource/sjis.h"

namespace velmira {
namespace {

// The longest prefix of Shift-JIS text that ends on a character boundary within `limit`
// bytes.
size_t fittingPrefix(std::string_view text, size_t limit) {
    size_t end = 0;
    while (end < text.size()) {
        const size_t next = end + sjis::characterLength(text, end);
        if (next > limit) break;
        end = next;
    }
    return end;
}

// The byte offset of the first `characters` code points of UTF-8 text (continuation bytes
// 10xxxxxx belong to the character before them).
size_t utf8Offset(std::string_view utf8, int32_t characters) {
    size_t i = 0;
    for (int32_t n = 0; i < utf8.size() && n < characters; ++n) {
        ++i;
        while (i < utf8.size() && (static_cast<uint8_t>(utf8[i]) & 0xC0) == 0x80)
            ++i;
    }
    return i;
}

} // namespace

std::string typedToSjis(std::string_view utf8) {
    std::string printable;
    printable.reserve(utf8.size());
    // Bytes below 0x80 are never part of a longer UTF-8 sequence: removing the control
    // characters among them cannot split a character.
    for (const char c : utf8) {
        const auto b = static_cast<uint8_t>(c);
        if (b >= 0x20 && b != 0x7F) printable += c;
    }
    return platform::utf8ToSjisDropping(printable);
}

MemoField::MemoField(std::string_view memo, size_t maxBytes)
    : maxBytes_(maxBytes), text_(memo.substr(0, fittingPrefix(memo, maxBytes))),
      caret_(text_.size()) {}

void MemoField::type(std::string_view utf8) {
    composed_.clear();
    composedCaret_ = 0;
    const std::string typed = typedToSjis(utf8);
    const size_t room = maxBytes_ - std::min(maxBytes_, text_.size());
    const size_t kept = fittingPrefix(typed, room);
    text_.insert(caret_, typed, 0, kept);
    caret_ += kept;
}

void MemoField::compose(std::string_view utf8, int32_t cursor) {
    const size_t split = utf8Offset(utf8, std::max(cursor, 0));
    const std::string before = typedToSjis(utf8.substr(0, split));
    composed_ = before + typedToSjis(utf8.substr(split));
    composedCaret_ = before.size();
}

size_t MemoField::previousBoundary(size_t offset) const {
    size_t start = 0;
    for (size_t i = 0; i < offset && i < text_.size();) {
        start = i;
        i += sjis::characterLength(text_, i);
    }
    return start;
}

void MemoField::backspace() {
    if (caret_ == 0) return;
    const size_t start = previousBoundary(caret_);
    text_.erase(start, caret_ - start);
    caret_ = start;
}

void MemoField::erase() {
    if (caret_ >= text_.size()) return;
    text_.erase(caret_, sjis::characterLength(text_, caret_));
}

void MemoField::left() {
    caret_ = caret_ == 0 ? 0 : previousBoundary(caret_);
}

void MemoField::right() {
    if (caret_ < text_.size()) caret_ += sjis::characterLength(text_, caret_);
}

void MemoField::placeCaret(size_t offset) {
    offset = std::min(offset, text_.size());
    // The boundary at or before offset.
    size_t i = 0;
    while (i < offset) {
        const size_t next = i + sjis::characterLength(text_, i);
        if (next > offset) break;
        i = next;
    }
    caret_ = i;
}

MemoField::Shown MemoField::shown() const {
    Shown s;
    s.text.reserve(text_.size() + composed_.size());
    s.text.append(text_, 0, caret_);
    s.text += composed_;
    s.text.append(text_, caret_);
    s.composedBegin = caret_;
    s.composedEnd = caret_ + composed_.size();
    s.caret = caret_ + composedCaret_;
    return s;
}

} // namespace velmira
