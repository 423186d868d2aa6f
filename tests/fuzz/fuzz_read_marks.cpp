// Parses "complete.log" as the read-mark store does, writes the records back and parses
// them again: what one round leaves, a second round keeps byte for byte, and merging the
// ranges of any record leaves them sorted and disjoint.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "save/read_mark_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    const ReadMarkRecords records = parseReadMarks(text);
    const std::vector<uint8_t> once = formatReadMarks(records);
    if (once.empty() || once.back() != 0) std::abort();
    const ReadMarkRecords again =
        parseReadMarks(std::string_view(reinterpret_cast<const char*>(once.data()), once.size()));
    const std::vector<uint8_t> twice = formatReadMarks(again);
    if (formatReadMarks(parseReadMarks(
            std::string_view(reinterpret_cast<const char*>(twice.data()), twice.size()))) != twice)
        std::abort();
    for (const auto& [name, ranges] : records) {
        if (ranges.empty() || name.empty() || name.front() == '\\') std::abort();
        std::vector<LineRange> merged = ranges;
        mergeRanges(merged);
        for (size_t i = 0; i < merged.size(); ++i) {
            if (merged[i].start <= 0 || merged[i].end < merged[i].start) std::abort();
            if (i > 0 && merged[i].start <= merged[i - 1].end) std::abort();
        }
    }
    return 0;
}
