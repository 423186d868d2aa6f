#include "app/options.h"

#include <charconv>
#include <string_view>

namespace velmira {

std::optional<platform::LocalTime> parseDateOption(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM": digits where the pattern has 9.
    constexpr std::string_view kPattern = "9999-99-99T99:99";
    if (text.size() != kPattern.size()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        if (kPattern[i] == '9' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int32_t n = 0;
        for (size_t i = at; i < at + length; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    platform::LocalTime t;
    t.year = number(0, 4);
    t.month = number(5, 2);
    t.day = number(8, 2);
    t.hour = number(11, 2);
    t.minute = number(14, 2);
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59)
        return std::nullopt;
    // The day exists when it is still in its month the day after the month's first.
    const platform::CivilDate check =
        platform::civilFromDays(platform::daysFromCivil(t.year, t.month, t.day));
    if (check.month != t.month || check.day != t.day) return std::nullopt;
    return t;
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    options = Options{};
    bool sawMaxMs = false;
    for (int i = 1; i < argc; ++i) {
        const std::string_view arg = argv[i];
        auto value = [&](std::string& out) {
            if (i + 1 >= argc) {
                error = std::string(arg) + " needs a value";
                return false;
            }
            out = argv[++i];
            return true;
        };
        if (arg == "--headless") {
            options.headless = true;
        } else if (arg == "--trace") {
            options.trace = true;
        } else if (arg == "--timeline") {
            if (!value(options.timelinePath)) return false;
        } else if (arg == "--audio-out") {
            if (!value(options.audioOutPath)) return false;
        } else if (arg == "--save-dir") {
            if (!value(options.saveDir)) return false;
        } else if (arg == "--max-ms") {
            std::string text;
            if (!value(text)) return false;
            const auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), options.maxMs);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
                error = "--max-ms needs a number of milliseconds";
                return false;
            }
            sawMaxMs = true;
        } else if (arg == "--date") {
            std::string text;
            if (!value(text)) return false;
            options.date = parseDateOption(text);
            if (!options.date) {
                error = "--date needs a date and time written YYYY-MM-DDTHH:MM";
                return false;
            }
        } else if (arg == "--scale") {
            std::string text;
            if (!value(text)) return false;
            const auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), options.scale);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
                options.scale < 1 || options.scale > kMaxScale) {
                error = "--scale needs a whole number from 1 to " + std::to_string(kMaxScale);
                return false;
            }
        } else if (arg.starts_with("-") && arg != "-") {
            error = "unknown option " + std::string(arg);
            return false;
        } else if (options.gameDir.empty()) {
            options.gameDir = arg;
        } else {
            error = "more than one game folder";
            return false;
        }
    }
    if (!options.headless && (!options.timelinePath.empty() || sawMaxMs || options.date)) {
        error = "--timeline, --max-ms and --date need --headless";
        return false;
    }
    return true;
}

} // namespace velmira
