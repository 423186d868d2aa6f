/*
 * Reads a map file into two tables keyed by name, one of icons and one of places. load and parse
 * both empty the tables first, then pass each line to parseLine, so one map never mixes with an
 * earlier one. icon and place look names up and return pointers into these tables.
 */
#include "ui/choice_map.h"

#include "resource/config.h"
#include "resource/text_lines.h"

namespace velmira {

bool ChoiceMap::load(const ArchiveIndex& archives, std::string_view name) {
    // Emptied before reading, so a failed read returns false with nothing of an earlier map left.
    clear();
    TextLines lines;
    if (!lines.load(archives, "map", name)) return false;
    for (int i = 0; i < lines.count(); ++i)
        parseLine(lines.view(i));
    return true;
}

void ChoiceMap::parse(std::string_view text) {
    clear();
    TextLines lines;
    // Text that TextLines cannot take leaves the map empty.
    if (!lines.assign(text)) return;
    for (int i = 0; i < lines.count(); ++i)
        parseLine(lines.view(i));
}

void ChoiceMap::clear() {
    icons_.clear();
    places_.clear();
}

void ChoiceMap::parseLine(std::string_view line) {
    // Lines come without their leading blanks; ":" (0x3A) is never a trail byte.
    if (line.empty() || line.front() == ';') return;
    const size_t colon = line.find(':');
    if (colon == std::string_view::npos) return;
    const std::string_view key = line.substr(0, colon);
    TokenList args;
    args.split(line.substr(colon + 1));
    if (key == "ICON") {
        // insert_or_assign makes a repeated name replace the earlier entry.
        icons_.insert_or_assign(std::string(args.token(0)),
                                MapIcon{parseDecimal(args.token(1)), std::string(args.token(2))});
    } else if (key == "PLACE") {
        places_.insert_or_assign(std::string(args.token(0)),
                                 MapPlace{parseDecimal(args.token(1)), parseDecimal(args.token(2)),
                                          std::string(args.token(3)), parseDecimal(args.token(4)),
                                          parseDecimal(args.token(5))});
    }
}

const MapIcon* ChoiceMap::icon(std::string_view name) const {
    const auto it = icons_.find(name);
    // The pointer stays valid until the next clear, load or parse.
    return it == icons_.end() ? nullptr : &it->second;
}

const MapPlace* ChoiceMap::place(std::string_view name) const {
    const auto it = places_.find(name);
    return it == places_.end() ? nullptr : &it->second;
}

} // namespace velmira
