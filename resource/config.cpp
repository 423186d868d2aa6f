#include "resource/config.h"

#include <limits>
#include <new>

#include "resource/archive.h"
#include "resource/member_limits.h"
#include "resource/sjis.h"
#include "resource/text_lines.h"

namespace velmira {
namespace {

using sjis::isBlank;

std::string_view cutAtBlank(std::string_view text) {
    size_t n = 0;
    while (n < text.size() && !isBlank(text[n]))
        ++n;
    return text.substr(0, n);
}

// The parser's place in one file: the header that is in force.
struct ParseState {
    std::string group;
    std::string section;
};

using Groups = std::map<std::string, ConfigStore::Sections, std::less<>>;

// The one section whose keys may hold blanks: the engine's face names ("ＭＳ ゴシック")
// have a space inside.
bool keysKeepBlanks(const ParseState& state) {
    return state.group == "Define" && state.section == "Font";
}

std::string_view trimTrailingBlanks(std::string_view text) {
    while (!text.empty() && isBlank(text.back()))
        text.remove_suffix(1);
    return text;
}

// The key line, if `line` is one; otherwise updates the header in force.
bool readLine(ParseState& state, std::string_view line, ConfigKeyLine& out) {
    if (line.empty() || line.front() == ';') return false;
    if (line.front() == '[') {
        const size_t close = line.find(']');
        if (close == std::string_view::npos) {
            // A broken header shuts off key lines until the next good one.
            state.group.clear();
            state.section.clear();
            return false;
        }
        const std::string_view text = line.substr(1, close - 1);
        const size_t dot = text.find('.');
        const std::string_view group = text.substr(0, dot);
        const std::string_view section =
            dot == std::string_view::npos ? std::string_view() : text.substr(dot + 1);
        if (!group.empty()) {
            state.group.assign(group);
            state.section.clear();
        }
        if (!section.empty()) state.section.assign(section);
        return false;
    }
    if (state.group.empty() || state.section.empty()) return false;
    const size_t eq = line.find('=');
    if (eq == std::string_view::npos) return false;
    // A key is the text before the first "=", cut at its first space or tab - except in
    // [Define.Font], where it loses only the blanks before the "=" (leading blanks are
    // gone with the line's). Neither "=" nor a blank can be the trail byte of a
    // double-byte character, so the plain searches are safe.
    out.group = state.group;
    out.section = state.section;
    out.key = keysKeepBlanks(state) ? trimTrailingBlanks(line.substr(0, eq))
                                    : cutAtBlank(line.substr(0, eq));
    const std::string_view value = sjis::skipBlanks(line.substr(eq + 1));
    out.value = cutAtBlank(value);
    out.cut = trimTrailingBlanks(sjis::skipBlanks(value.substr(out.value.size())));
    return true;
}

void parseLines(Groups& groups, const TextLines& lines) {
    ParseState state;
    ConfigKeyLine key;
    for (int i = 0; i < lines.count(); ++i) {
        // emplace keeps an existing key: the first definition wins.
        if (readLine(state, lines.view(i), key))
            groups[std::string(key.group)][std::string(key.section)].emplace(
                std::string(key.key), std::string(key.value));
    }
}

// Moves the keys of `from` into `into` where `into` has none of that name yet (the first
// definition wins). Only map nodes change hands: nothing is allocated.
void mergeFirstWins(Groups& into, Groups& from) {
    for (auto& [groupName, sections] : from) {
        auto group = into.find(groupName);
        if (group == into.end()) continue;
        for (auto& [sectionName, keys] : sections) {
            auto section = group->second.find(sectionName);
            if (section != group->second.end()) section->second.merge(keys);
        }
        group->second.merge(sections);
    }
    into.merge(from);
}

} // namespace

int32_t parseDecimal(std::string_view text) {
    size_t i = 0;
    while (i < text.size() && (text[i] == ' ' || (text[i] >= '\t' && text[i] <= '\r')))
        ++i;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    // Accumulated as a negative number so that INT32_MIN is reachable; absurdly long digit
    // strings saturate instead of overflowing.
    constexpr int64_t kMin = std::numeric_limits<int32_t>::min();
    int64_t value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 - (text[i] - '0');
        if (value < kMin) value = kMin;
    }
    if (!negative)
        value = value < -int64_t{std::numeric_limits<int32_t>::max()}
                    ? std::numeric_limits<int32_t>::max()
                    : -value;
    return static_cast<int32_t>(value);
}

void forEachConfigKey(const TextLines& lines,
                      const std::function<void(int, const ConfigKeyLine&)>& visit) {
    ParseState state;
    ConfigKeyLine key;
    for (int i = 0; i < lines.count(); ++i) {
        if (readLine(state, lines.view(i), key)) visit(i, key);
    }
}

void SectionView::asked(std::string_view key) const {
    if (lookups_) lookups_->keys[name_].emplace(key);
}

bool SectionView::has(std::string_view key) const {
    asked(key);
    return keys_.find(key) != keys_.end();
}

const ConfigSection& SectionView::keys() const {
    if (lookups_) lookups_->wholeSections.insert(name_);
    return keys_;
}

std::string SectionView::getString(std::string_view key, std::string_view fallback) const {
    asked(key);
    auto it = keys_.find(key);
    return it == keys_.end() ? std::string(fallback) : it->second;
}

int32_t SectionView::getInt(std::string_view key, int32_t fallback) const {
    asked(key);
    auto it = keys_.find(key);
    return it == keys_.end() ? fallback : parseDecimal(it->second);
}

bool SectionView::getBool(std::string_view key, bool fallback) const {
    asked(key);
    auto it = keys_.find(key);
    if (it == keys_.end()) return fallback;
    if (it->second == "on" || it->second == "true") return true;
    if (it->second == "off" || it->second == "false") return false;
    return fallback;
}

bool ConfigStore::load(const ArchiveIndex& index) {
    clear();
    TextLines list;
    if (!list.load(index, "config", "config.txt")) return true;
    TextLines file;
    for (int i = 0; i < list.count(); ++i) {
        // A list line that names no readable member contributes nothing; nor does a file
        // whose keys cannot all be held: each file is parsed apart and joins the store
        // whole.
        ArchiveReader reader(index);
        if (!reader.open("config", list.view(i)) || !file.load(reader)) continue;
        bool held = true;
        {
            Groups parsed;
            try {
                parseLines(parsed, file);
            } catch (const std::bad_alloc&) {
                held = false;
            }
            if (held) mergeFirstWins(groups_, parsed);
        } // what did not join the store is given back before the report
        if (!held) reader.report(kMemberOutOfMemory);
    }
    return true;
}

void ConfigStore::parse(std::string_view text) {
    TextLines lines;
    if (lines.assign(text)) parseLines(groups_, lines);
}

bool ConfigStore::select(SectionView& view, std::string_view group,
                         std::string_view section) const {
    view.clear();
    view.lookups_ = lookups_;
    if (lookups_) {
        view.name_ = std::string(group) + "." + std::string(section);
        lookups_->keys[view.name_]; // selected, even when it holds nothing
    }
    auto g = groups_.find(group);
    if (g == groups_.end()) return false;
    auto s = g->second.find(section);
    if (s == g->second.end()) return false;
    view.keys_ = s->second;
    return true;
}

} // namespace velmira
