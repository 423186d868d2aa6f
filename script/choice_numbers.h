// Choice numbers as a short text, "2,1,3": the explorer hands a route to the headless
// program this way (--choose) and the program reports the route it took and the choices it
// was offered the same way.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace velmira {

// {2, 1, 3} -> "2,1,3"; "" for none.
std::string formatChoiceNumbers(const std::vector<int32_t>& numbers, char separator = ',');

// The numbers of such a text; nothing when an entry is not a number from 1. An empty text
// is an empty list.
std::optional<std::vector<int32_t>> parseChoiceNumbers(std::string_view text);

} // namespace velmira
