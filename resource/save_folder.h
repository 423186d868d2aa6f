// Files of the save folder (slots, flag files, read marks, preferences). Every byte is
// scrambled with the keystream seeded 0x3E5B from the first byte of the file.
// Writes go to a temporary file of their own that replaces the old file only once it is
// complete and on the disk (platform::replaceFile), so neither a crash, a full disk nor a
// second game writing the same folder leaves a torn file, and a link planted in the folder
// is never written through; the folder is created on writing.
#pragma once

#include <cstdint>
#include <set>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

namespace velmira {

class Trace;

class SaveFolder {
  public:
    // A folder used as it stands, links and all: the folder the player named, or a
    // test's. path ends with "/".
    explicit SaveFolder(std::string path, const Trace* trace = nullptr);
    // The folder `name` inside root, where root is the player's to choose and name is
    // not: a link there, or anything but a folder, is never read, written or swept through
    // (a write is refused). root ends with "/" (or is empty: the current folder).
    static SaveFolder inside(std::string root, std::string name, const Trace* trace = nullptr);
    // No folder: nothing is read, every write fails (the run keeps nothing).
    static SaveFolder none(const Trace* trace = nullptr);

    // The folder, ending with "/"; empty for none().
    std::string path() const;
    bool keepsFiles() const { return usable_; }

    // Where a read or write fails, reason (when given) gets why, as the system says it:
    // no such file or folder (also for a run without a folder), no space, a read-only
    // folder, no permission, an input or output error...

    // Reads and descrambles the whole file. maxBytes bounds what is read (the rest of a
    // longer file is ignored). False when the file cannot be opened.
    bool read(std::string_view name, std::vector<uint8_t>& out, size_t maxBytes = SIZE_MAX,
              std::error_code* reason = nullptr) const;
    // Scrambles and writes the whole file (create or replace). False when the file or its
    // folder could not be written and synced. The first failure of a file goes to the
    // trace; it stays quiet about that file until a write of it succeeds again, so a full
    // or read-only folder costs one line per file, not one per attempt.
    bool write(std::string_view name, const std::vector<uint8_t>& bytes,
               std::error_code* reason = nullptr) const;
    // Overwrites the first bytes of an existing file, keeping the rest, by replacing the
    // whole file as write() does; fails (and creates nothing) when the file does not
    // exist, or is larger than maxBytes (reason: file too large).
    bool overwriteStart(std::string_view name, const std::vector<uint8_t>& bytes,
                        size_t maxBytes = SIZE_MAX, std::error_code* reason = nullptr) const;
    bool exists(std::string_view name) const;
    bool remove(std::string_view name) const;
    // Start-up: removes the temporary files that writes cut short by a crash left here
    // (only the engine's own, older than this run). Returns how many.
    size_t removeStaleTemporaryFiles() const;

  private:
    SaveFolder() = default;
    // The folder can be looked into: it is usable, and the folder inside root is no link.
    bool reachable() const;
    void noteWrite(std::string_view name, bool written, const std::string& error) const;

    std::string root_;  // ends with "/", or empty
    std::string inner_; // a folder inside root_ that must be a folder of its own; may be empty
    bool usable_ = true;
    const Trace* trace_ = nullptr;
    // Files whose last write failed and was reported.
    mutable std::set<std::string, std::less<>> failing_;
};

// The save folder of a run, chosen once at start-up (the trace says which and why):
// - the folder the player named (namedFolder, from --save-dir), used as it stands;
// - else the folder "save" of the game's folder when it, or the game's folder while it is
//   missing, can be written (a game unpacked into the player's home). The game ships that
//   one, so it may not choose where the saves go: a "save" that is a link, or anything but
//   a folder, is refused, and the run keeps nothing;
// - else (an installed, read-only game) the folder gameName inside userFolder (the
//   player's data folder, made on the first write), never through a link there. Without
//   a userFolder the game's "save" stays the choice, and its writes fail.
// gameFolder and userFolder end with "/" (gameFolder may be empty: the current folder).
SaveFolder chooseSaveFolder(const std::string& gameFolder, const std::string& namedFolder,
                            const Trace& trace, const std::string& userFolder = {},
                            const std::string& gameName = {});

// The name of a game's folder among the player's data: its product ID, or its title when
// the ID is empty (both Shift-JIS), as UTF-8 made into one file name: separators and
// control characters become "_", a name of dots only or none at all gets a "_" before it,
// and a long one is cut at a character.
std::string saveFolderName(std::string_view productId, std::string_view title);

} // namespace velmira
