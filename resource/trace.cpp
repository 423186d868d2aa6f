/*
 * Formats printf-style text into std::string and passes trace text to the sink, keeping failure
 * reasons of running script lines in one shared vector with a stack of start marks. gatherReasons
 * pushes the vector's current size as a mark, reason appends only past the innermost mark, and
 * takeReasons pops that mark and moves out everything past it. With no mark open, reason writes
 * straight to the sink.
 */
#include "resource/trace.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <iterator>

namespace velmira {

// vsnprintf consumes a va_list, so the sizing pass runs on a copy and args stays usable for the
// writing pass.
std::string formatStringV(const char* fmt, va_list args) {
    va_list copy;
    va_copy(copy, args);
    const int n = std::vsnprintf(nullptr, 0, fmt, copy);
    va_end(copy);
    // A format error (negative count) and an empty result both give an empty string.
    if (n <= 0) return {};
    std::string out(static_cast<size_t>(n), '\0');
    // The size passed counts the terminating NUL, which lands in the slot std::string keeps past
    // its last character: for n = 5, five characters plus the NUL at out[5].
    std::vsnprintf(out.data(), out.size() + 1, fmt, args);
    return out;
}

std::string formatString(const char* fmt, ...) {
    va_list args;
    va_start(args, fmt);
    std::string out = formatStringV(fmt, args);
    va_end(args);
    return out;
}

void Trace::format(const char* fmt, ...) const {
    // Returning before formatting means a trace without a sink does no formatting work.
    if (!sink_) return;
    va_list args;
    va_start(args, fmt);
    const std::string text = formatStringV(fmt, args);
    va_end(args);
    sink_(text);
}

void Trace::reason(std::string text) const {
    if (marks_.empty()) {
        write(text);
        return;
    }
    // Duplicates are looked for only from the innermost mark on, so a text an outer line already
    // gathered is kept again for the inner line.
    const auto own = reasons_.begin() + static_cast<std::ptrdiff_t>(marks_.back());
    if (std::find(own, reasons_.end(), text) == reasons_.end()) reasons_.push_back(std::move(text));
}

size_t Trace::gatherReasons() const {
    marks_.push_back(reasons_.size());
    return reasons_.size();
}

// The innermost mark is popped whatever mark is passed; clamping keeps a mark past the vector's
// end from indexing out of it.
std::vector<std::string> Trace::takeReasons(size_t mark) const {
    if (!marks_.empty()) marks_.pop_back();
    mark = std::min(mark, reasons_.size());
    const auto from = reasons_.begin() + static_cast<std::ptrdiff_t>(mark);
    std::vector<std::string> taken(std::make_move_iterator(from),
                                   std::make_move_iterator(reasons_.end()));
    reasons_.resize(mark);
    return taken;
}

// The mark stays on the stack, so reasons given after this call still gather for the same line.
std::vector<std::string> Trace::takeReasonsSoFar() const {
    if (marks_.empty()) return {};
    const auto from = reasons_.begin() + static_cast<std::ptrdiff_t>(marks_.back());
    std::vector<std::string> taken(std::make_move_iterator(from),
                                   std::make_move_iterator(reasons_.end()));
    reasons_.erase(from, reasons_.end());
    return taken;
}

} // namespace velmira
