// The engine's own preferences, which the game's design has no place for: kept in a small
// file of their own in the save folder ("engine.cfg"), so that the design's "velmira.cfg"
// keeps its layout byte for byte. The file is text, one "name=value" line a preference,
// scrambled like every file of the save folder; a preference missing from it, or a value
// that is not a number, keeps its default, and lines the engine does not know are ignored.
#pragma once

#include <string>

namespace velmira {

class SaveFolder;

struct EnginePreferences {
    static constexpr char kFileName[] = "engine.cfg";
    // A longer file is read up to here: every line the engine writes fits many times over.
    static constexpr size_t kMaxFileBytes = 4096;

    // The engine reads each page, the choices and the focused item aloud.
    bool selfVoicing = false;
    // The wheel away from the player (and B) goes back a page instead of opening the
    // history (save/rollback.h). Off by default: the game's design gives the wheel to the
    // history.
    bool rollback = false;

    // Reads the file; false when it is missing or cannot be read (the defaults stand).
    bool load(const SaveFolder& folder);
    // Writes every preference (the save folder's safe write); false when it failed.
    bool save(const SaveFolder& folder) const;
    // The file's text, and reading it back (what load and save do to the bytes).
    std::string text() const;
    void parse(std::string_view text);
};

} // namespace velmira
