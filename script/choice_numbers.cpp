/*
 * Turns a list of choice numbers into comma-separated text and back; the parser refuses any entry
 * that is not a whole number of at least 1.
 */
#include "script/choice_numbers.h"

#include <algorithm>
#include <charconv>

namespace velmira {

std::string formatChoiceNumbers(const std::vector<int32_t>& numbers, char separator) {
    std::string text;
    for (int32_t n : numbers) {
        if (!text.empty()) text += separator;
        text += std::to_string(n);
    }
    return text;
}

std::optional<std::vector<int32_t>> parseChoiceNumbers(std::string_view text) {
    std::vector<int32_t> numbers;
    for (size_t at = 0; at < text.size();) {
        const size_t comma = std::min(text.find(',', at), text.size());
        int32_t number = 0;
        // The entry must be consumed whole: "2,x" fails, "+2" fails because from_chars takes no
        // plus sign, "0" and "-1" fail the range check, and an overflow fails through ec.
        const auto [end, ec] = std::from_chars(text.data() + at, text.data() + comma, number);
        if (ec != std::errc() || end != text.data() + comma || number < 1) return std::nullopt;
        numbers.push_back(number);
        at = comma + 1;
    }
    return numbers;
}

} // namespace velmira
