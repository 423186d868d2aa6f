#include "resource/text_lines.h"

#include <algorithm>
#include <new>

#include "resource/archive.h"
#include "resource/member_limits.h"
#include "resource/sjis.h"
#include "resource/source_text.h"

namespace velmira {
namespace {

using sjis::isBlank;

// The text as the engine sees it: it ends at its first NUL byte.
std::string_view upToNul(std::string_view text) {
    const size_t nul = text.find('\0');
    return nul == std::string_view::npos ? text : text.substr(0, nul);
}

} // namespace

bool TextLines::load(const ArchiveIndex& index, std::string_view folder, std::string_view name) {
    clear();
    ArchiveReader reader(index);
    return reader.open(folder, name) && load(reader);
}

bool TextLines::load(ArchiveReader& reader) {
    clear();
    // An empty member has nothing to split, like an empty text given to assign.
    if (reader.size() == 0 || !reader.readAll(buffer_, kMaxTextMemberBytes)) {
        clear();
        return false;
    }
    // A player's game reads its texts as Shift-JIS; an author's UTF-8 text read so is
    // garbled, and the trace says why.
    if (!reader.index().looseFileConverter() && isUtf8SourceText(buffer_))
        reader.index().noteUtf8Text(reader.name());
    try {
        split();
    } catch (const std::bad_alloc&) {
        clear();
        reader.report(kMemberOutOfMemory);
        return false;
    }
    return true;
}

bool TextLines::assign(std::string_view text) {
    clear();
    // Places in the text are 32-bit.
    if (text.empty() || text.size() >= UINT32_MAX) return false;
    buffer_.assign(text);
    split();
    return true;
}

void TextLines::clear() {
    // The blocks go too: a text may have been large.
    std::vector<Span>().swap(lines_);
    std::string().swap(buffer_);
}

void TextLines::split() {
    lines_.clear();
    const size_t end = upToNul(buffer_).size();
    buffer_.push_back('\0');
    // One block for the lines: at most one more than the carriage returns.
    lines_.reserve(static_cast<size_t>(std::count(buffer_.begin(), buffer_.begin() + end, '\r')) +
                   1);
    const auto span = [](size_t start, size_t length) {
        return Span{static_cast<uint32_t>(start), static_cast<uint32_t>(length)};
    };
    size_t pos = 0;
    while (pos < end) {
        while (pos < end && isBlank(buffer_[pos]))
            ++pos;
        const size_t start = pos;
        const size_t cr = buffer_.find('\r', pos);
        if (cr == std::string::npos || cr >= end) {
            lines_.push_back(span(start, end - start));
            break;
        }
        buffer_[cr] = '\0';
        lines_.push_back(span(start, cr - start));
        pos = cr + 1;
        if (pos < end && buffer_[pos] == '\n') ++pos;
    }
}

bool TextLines::line(int index, std::string& out) const {
    if (index < 0 || index >= count()) return false;
    out.assign(view(index));
    return true;
}

std::string_view TextLines::view(int index) const {
    if (index < 0 || index >= count()) return {};
    const Span& s = lines_[static_cast<size_t>(index)];
    return std::string_view(buffer_).substr(s.start, s.length);
}

void TokenList::split(std::string_view line) {
    tokens_.clear();
    buffer_.assign(upToNul(line));
    if (buffer_.empty()) return;
    const size_t end = buffer_.size();
    buffer_.push_back('\0');
    size_t pos = 0;
    for (;;) {
        while (pos < end && isBlank(buffer_[pos]))
            ++pos;
        const size_t start = pos;
        while (pos < end && !isBlank(buffer_[pos]))
            ++pos;
        tokens_.push_back({start, pos - start});
        // A separator always starts another token, so trailing blanks give an empty one.
        if (pos >= end) break;
        buffer_[pos++] = '\0';
    }
}

std::string_view TokenList::token(int index) const {
    if (index < 0 || index >= count()) return {};
    const Span& s = tokens_[static_cast<size_t>(index)];
    return std::string_view(buffer_).substr(s.start, s.length);
}

} // namespace velmira
