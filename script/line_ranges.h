// Script lines as a short text, "1-5,7": the headless program writes the lines a route
// ran this way and the explorer reads them back, and writes the lines no route reached
// the same way.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>

namespace velmira {

// 0-based lines as 1-based ranges, ascending: {0,1,2,3,4,6} -> "1-5,7"; "" for none.
std::string formatLineRanges(const std::set<uint32_t>& lines);

// Adds the lines of such a text to `lines` (0-based). A range that is not one (a zero, a
// last line before the first, more than ten million lines) is skipped, so a broken
// report cannot make it allocate without bound.
void addLineRanges(std::string_view text, std::set<uint32_t>& lines);

} // namespace velmira
