// The configuration store: "config\config.txt" lists configuration files of the folder
// "config"; each holds [Group.Section] headers and key=value lines. The first definition
// of a key wins, across files in list order and within a file from top to bottom.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

namespace velmira {

class ArchiveIndex;
class TextLines;

// What the engine's readers asked of a store (for the tools, which tell an author the keys
// nothing reads): per "Group.Section" that was selected, the keys looked up in it; a
// section whose keys were walked whole (keys()) takes any key.
struct ConfigLookups {
    std::map<std::string, std::set<std::string, std::less<>>, std::less<>> keys;
    std::set<std::string, std::less<>> wholeSections;
};

using ConfigSection = std::map<std::string, std::string, std::less<>>;

class SectionView {
  public:
    std::string getString(std::string_view key, std::string_view fallback) const;
    int32_t getInt(std::string_view key, int32_t fallback) const;
    bool getBool(std::string_view key, bool fallback) const;
    bool has(std::string_view key) const;
    void clear() { keys_.clear(); }
    const ConfigSection& keys() const;

  private:
    friend class ConfigStore;
    void asked(std::string_view key) const;

    ConfigSection keys_;
    ConfigLookups* lookups_ = nullptr; // the store's, while it records
    std::string name_;                 // "Group.Section", while recording
};

class ConfigStore {
  public:
    // Clears the store and reads the list file and every file it names. Always true once
    // the list is exhausted (also when the list file is missing).
    bool load(const ArchiveIndex& index);
    // Parses one configuration file's text into the store (first definition wins).
    void parse(std::string_view text);
    // Clears view and copies group/section into it; false when either does not exist.
    bool select(SectionView& view, std::string_view group, std::string_view section) const;
    void clear() { groups_.clear(); }
    // From now on every select and every key looked up in the views it fills is noted in
    // `lookups` (which outlives the store's use); null stops it.
    void recordLookups(ConfigLookups* lookups) { lookups_ = lookups; }

    using Sections = std::map<std::string, ConfigSection, std::less<>>;
    const std::map<std::string, Sections, std::less<>>& groups() const { return groups_; }

  private:
    std::map<std::string, Sections, std::less<>> groups_;
    ConfigLookups* lookups_ = nullptr;
};

// One key line as the parser reads it: the header in force, the key and the value it
// stores, and what the value lost (the text after its first blank, trailing blanks
// dropped; empty when nothing followed). Views into the line and the parser's state.
struct ConfigKeyLine {
    std::string_view group;
    std::string_view section;
    std::string_view key;
    std::string_view value;
    std::string_view cut;
};

// Reads lines as the store does and calls visit(line index, key line) for every line
// that offers a key, in order (a later definition of a key is offered too, though the
// store keeps the first).
void forEachConfigKey(const TextLines& lines,
                      const std::function<void(int, const ConfigKeyLine&)>& visit);

// The decimal reading of getInt: leading white space, one optional sign, digits; the
// first other character ends the number; no digits gives 0. Saturates at the int32 range.
int32_t parseDecimal(std::string_view text);

} // namespace velmira
