// Parses "complete.log" as the read-mark store does and writes the records back: the text
// written reads back as the same records (unless a name begins with a line feed, which a
// CR before it swallows), and merging the ranges of any record leaves them sorted, disjoint
// and made of lines a script can have.
#include <cstdint>
#include <cstdlib>
#include <string_view>
#include <vector>

#include "save/read_mark_store.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    using namespace velmira;
    const ReadMarkRecords records =
        parseReadMarks(std::string_view(reinterpret_cast<const char*>(data), size));
    const std::vector<uint8_t> written = formatReadMarks(records);
    if (written.empty() || written.back() != 0) std::abort();
    bool roundTrips = true;
    for (const auto& [name, ranges] : records) {
        if (ranges.empty() || name.empty() || name.front() == '\\') std::abort();
        if (name.front() == '\n') roundTrips = false;
        std::vector<LineRange> merged = ranges;
        mergeRanges(merged);
        for (size_t i = 0; i < merged.size(); ++i) {
            if (merged[i].start <= 0 || merged[i].end < merged[i].start) std::abort();
            if (i > 0 && merged[i].start <= merged[i - 1].end) std::abort();
        }
    }
    if (roundTrips && parseReadMarks(std::string_view(reinterpret_cast<const char*>(written.data()),
                                                      written.size())) != records)
        std::abort();
    return 0;
}
