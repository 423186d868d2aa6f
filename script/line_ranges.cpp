/*
 * Converts sets of 0-based line indices to and from comma-separated 1-based ranges, folding
 * consecutive lines into one "a-b" item.
 */
#include "script/line_ranges.h"

#include <charconv>

namespace velmira {

std::string formatLineRanges(const std::set<uint32_t>& lines) {
    std::string text;
    for (auto it = lines.begin(); it != lines.end();) {
        const uint32_t first = *it;
        uint32_t last = first;
        // This extends the run while the next line follows the last one: {3,4,5,9} yields the run
        // 3..5 and leaves it at 9.
        while (++it != lines.end() && *it == last + 1)
            ++last;
        if (!text.empty()) text += ',';
        // The +1 turns 0-based indices into 1-based text, so the run 3..5 becomes "4-6".
        text += std::to_string(first + 1);
        if (last != first) {
            text += '-';
            text += std::to_string(last + 1);
        }
    }
    return text;
}

void addLineRanges(std::string_view text, std::set<uint32_t>& lines) {
    while (!text.empty()) {
        const size_t comma = text.find(',');
        const std::string_view range = text.substr(0, comma);
        // Without a comma, this range is the last one.
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
        const size_t dash = range.find('-');
        const std::string_view firstText = range.substr(0, dash);
        const std::string_view lastText =
            dash == std::string_view::npos ? firstText : range.substr(dash + 1);
        unsigned long first = 0, last = 0;
        // A failed parse leaves 0, so the range is skipped by the first == 0 test; a lone "7"
        // gives first = last = 7, and trailing text as in "3x" still parses 3.
        std::from_chars(firstText.data(), firstText.data() + firstText.size(), first);
        std::from_chars(lastText.data(), lastText.data() + lastText.size(), last);
        // A script has at most a few million lines; anything else is not a report.
        if (first == 0 || last < first || last - first > 10000000 || last > UINT32_MAX) continue;
        // The -1 returns to 0-based indices: "2-3" inserts 1 and 2.
        for (unsigned long line = first; line <= last; ++line)
            lines.insert(static_cast<uint32_t>(line - 1));
    }
}

} // namespace velmira
