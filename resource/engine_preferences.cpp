/*
 * Keeps the engine's own on/off preferences as "name=value" text through a table pairing each file
 * name with a bool member: text() writes every table entry in order as 0 or 1, parse() sets the
 * member of each known name whose value is a whole decimal number, and load and save carry that
 * text through the save folder.
 */
#include "resource/engine_preferences.h"

#include <array>
#include <charconv>
#include <vector>

#include "resource/save_folder.h"

namespace velmira {
namespace {

// Every preference once: its name in the file and its member. A later preference of the
// engine's own joins this table.
struct Entry {
    std::string_view name;
    // A pointer to a bool member, so text and parse reach each preference through the same table
    // entry.
    bool EnginePreferences::*member;
};
constexpr std::array kEntries = {
    Entry{"self-voicing", &EnginePreferences::selfVoicing},
    Entry{"rollback", &EnginePreferences::rollback},
};

} // namespace

std::string EnginePreferences::text() const {
    std::string out;
    for (const Entry& e : kEntries) {
        out += e.name;
        out += '=';
        out += this->*e.member ? '1' : '0';
        out += '\n';
    }
    return out;
}

void EnginePreferences::parse(std::string_view text) {
    while (!text.empty()) {
        const size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        // With no newline left, the rest is the last line and text empties, which ends the loop.
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Drops a carriage return, so CRLF lines parse the same.
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        const size_t equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        const std::string_view name = line.substr(0, equals);
        const std::string_view value = line.substr(equals + 1);
        int number = 0;
        const auto [ptr, ec] = std::from_chars(value.data(), value.data() + value.size(), number);
        // The whole value must be the number: "1x" or "" is skipped and keeps the default, while
        // "2" and "-1" both turn the preference on.
        if (ec != std::errc{} || ptr != value.data() + value.size()) continue;
        for (const Entry& e : kEntries)
            if (e.name == name) this->*e.member = number != 0;
    }
}

bool EnginePreferences::load(const SaveFolder& folder) {
    std::vector<uint8_t> bytes;
    if (!folder.read(kFileName, bytes, kMaxFileBytes)) return false;
    parse(std::string_view(reinterpret_cast<const char*>(bytes.data()), bytes.size()));
    return true;
}

bool EnginePreferences::save(const SaveFolder& folder) const {
    const std::string t = text();
    return folder.write(kFileName, std::vector<uint8_t>(t.begin(), t.end()));
}

} // namespace velmira
