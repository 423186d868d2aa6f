// Archives "*.dat" in the data folder and reading game files by folder and name.
//
// Layout of an archive (little-endian): "VELMPACK", version 203, revision, entry count,
// then per entry: key byte, name length (1-255), scrambled name, offset, size. Names are
// descrambled with one keystream seeded 0x4C1D running across all names of the archive;
// member data with a fresh stream seeded 0x4C1D + key (key 0: stored plain).
//
// Member names keep "\" between folder and file inside the engine ("script\start.txt");
// a loose file's path turns "\" into "/". The data folder always ends with "/".
//
// Names come from scripts, slot files and definition files, which are outside data: a name
// reads only the game's own data, a member of its archives or a loose file below its data
// folder. An absolute name ("/tmp/x.png", "\x.png" without a folder), a drive name
// ("c:\x.png", and any name with ":") or a ".." part ("..\..\x.png", "img/../../x") is
// refused, with a reason on the trace.
#pragma once

#include <cstdint>
#include <fstream>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "resource/keystream.h"
#include "resource/trace.h"

namespace velmira {

inline constexpr uint32_t kArchiveVersion = 203;
inline constexpr char kArchiveMagic[8] = {'V', 'E', 'L', 'M', 'P', 'A', 'C', 'K'};

// One entry of an archive's index as stored in the file (name descrambled, lower-cased).
struct ArchiveDirectoryEntry {
    std::string name;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t key = 0;
};

struct ArchiveDirectory {
    uint32_t revision = 0;
    std::vector<ArchiveDirectoryEntry> entries; // in file order, duplicates kept
    bool complete = false; // false when the index broke off (entries before it are kept)
};

// Reads the header and index of the archive at path (a host path). False when the file
// cannot be opened or its magic, version or header is wrong; true otherwise, also for a
// truncated index (see complete).
bool readArchiveDirectory(const std::string& path, ArchiveDirectory& out);

struct ArchiveEntry {
    std::string archiveName; // file name of the archive inside the data folder
    uint32_t revision = 0;
    uint32_t offset = 0;
    uint32_t size = 0;
    uint8_t key = 0;
};

// Where a name given to ArchiveReader::open is read from.
struct MemberLocation {
    enum class Kind : uint8_t { None, Member, HostFile, Refused };
    Kind kind = Kind::None;
    std::string name;                    // the engine name ("script\start.txt"), for diagnostics
    const ArchiveEntry* entry = nullptr; // Member
    std::string path;                    // host path: the archive file, or the loose file
};

// A name the game may read by (see above): folder "\" name stays inside the data folder.
bool staysInsideGameData(std::string_view folder, std::string_view name);

// What identifies the bytes a name reads: the same stamp means the same content. Archives
// are taken as fixed while they are mounted; a loose file is known by its size and time.
struct MemberStamp {
    std::string path;
    uint64_t offset = 0;
    uint64_t size = 0;
    int64_t modified = 0; // loose files: the file system's modification time
    uint8_t key = 0;
    friend bool operator==(const MemberStamp&, const MemberStamp&) = default;
};

// How loose files are read while an author works on the game (velmira --dev): as the
// packing tool would store them, so a text written in UTF-8 or a picture the decoder
// refuses is read without packing. Members of archives are read as they are.
class LooseFileConverter {
  public:
    virtual ~LooseFileConverter() = default;
    // Whether a loose file of this name (the engine name) is converted at all; the others
    // are read from the file as it stands.
    virtual bool converts(std::string_view name) const = 0;
    // Makes bytes (the whole file) what the game reads; false with the reason (Shift-JIS,
    // one line) when the file cannot be read as the game's.
    virtual bool convert(std::string_view name, std::vector<uint8_t>& bytes,
                         std::string& reason) const = 0;
};

class ArchiveIndex {
  public:
    // dataFolder ends with "/" (it is appended to names directly). converter: how loose
    // files are read (null: as they stand, what a player's game does); it outlives the
    // index.
    ArchiveIndex(std::string dataFolder, const Trace& trace,
                 const LooseFileConverter* converter = nullptr);

    const std::string& dataFolder() const { return dataFolder_; }
    void setDataFolder(std::string dataFolder);
    const Trace& trace() const { return trace_; }
    const LooseFileConverter* looseFileConverter() const { return converter_; }
    // A text read as it stands that an author wrote in UTF-8: the trace says once what to
    // do with it.
    void noteUtf8Text(std::string_view name) const;

    // Clears the index and mounts dataFolder + "system.dat". Always true.
    bool mountSystemDat();
    // Clears the index and mounts every "*.dat" of the data folder, sorted by name
    // case-insensitively. False only when no archive file was found.
    bool mountAll();
    // Merges one archive's index. Higher revision wins; at equal revision the later mount.
    bool mount(const std::string& path, const std::string& archiveName);
    void clear() { entries_.clear(); }

    // Exact byte comparison, no case folding.
    const ArchiveEntry* find(std::string_view memberName) const;
    // Where ArchiveReader::open(folder, name) reads from (Kind::None for an empty name,
    // Kind::Refused for a name that would leave the game's data).
    MemberLocation locate(std::string_view folder, std::string_view name) const;
    // The stamp of what open(folder, name) would read; false when it cannot be read.
    bool stamp(std::string_view folder, std::string_view name, MemberStamp& out) const;
    // The archive diagnostic for what open(folder, name) reads, with `message`
    // (Shift-JIS), as a reader reports its own failures: for a member that was read but
    // whose contents cannot be held.
    void report(std::string_view folder, std::string_view name, const char* message) const;
    // The reason for a name that is in no archive and no loose file (see Trace::reason).
    void reportMissing(std::string_view folder, const MemberLocation& where) const;
    // The reason for a name refused because it would leave the game's data.
    void reportRefused(std::string_view folder, const MemberLocation& where) const;
    const std::map<std::string, ArchiveEntry, std::less<>>& entries() const { return entries_; }

  private:
    std::string dataFolder_;
    const Trace& trace_;
    const LooseFileConverter* converter_;
    mutable bool utf8Noted_ = false;
    std::map<std::string, ArchiveEntry, std::less<>> entries_;
};

// One open member (or loose file). Reads go forward from the first byte. A read that
// would run past the end of the archive file fails; it never returns bytes not read.
class ArchiveReader {
  public:
    explicit ArchiveReader(const ArchiveIndex& index) : index_(index) {}
    ~ArchiveReader() { close(); }
    ArchiveReader(const ArchiveReader&) = delete;
    ArchiveReader& operator=(const ArchiveReader&) = delete;

    // folder may be empty. A name that would leave the game's data is refused (see above).
    bool open(std::string_view folder, std::string_view name);
    // Opens one member of the archive at archivePath (a host path) directly, without the
    // index; name is what diagnostics show. Used by the tools.
    bool openArchiveMember(const std::string& archivePath, std::string_view name, uint32_t offset,
                           uint32_t size, uint8_t key);
    bool read(void* buffer, uint32_t count);
    // Reads the whole member (size() bytes) into out; `limit` is the largest size its kind
    // may have (resource/member_limits.h). An empty member gives an empty out and true.
    // Nothing is allocated for a member above the limit ("サイズが上限を超える") or one
    // that runs past the end of its archive file; a block that cannot be allocated fails
    // the read ("メモリ不足"). Each failure leaves out empty and a line on the trace.
    bool readAll(std::vector<uint8_t>& out, uint32_t limit);
    bool readAll(std::string& out, uint32_t limit);
    // Bytes that can still be read before the member's (or the file's) end.
    uint64_t available() const { return end_ > position_ ? end_ - position_ : 0; }
    void close();

    uint32_t size() const { return size_; }
    uint8_t key() const { return key_; }
    const std::string& name() const { return name_; }
    bool isOpen() const { return file_.is_open() || converted_; }
    const ArchiveIndex& index() const { return index_; }

    // The archive diagnostic for this member with `message` (Shift-JIS; null: "？？？"), for
    // the failures of this reader and of whatever the caller builds from what it read.
    void report(const char* message) const;

  private:
    bool openHostFile(const std::string& path);
    // The loose file just opened, read whole and converted (ArchiveIndex's converter).
    bool convertHostFile();

    const ArchiveIndex& index_;
    std::string name_;
    std::ifstream file_;
    uint32_t size_ = 0;
    uint8_t key_ = 0;
    uint64_t end_ = 0;      // one past the member's last byte, or the file's end if earlier
    uint64_t position_ = 0; // current file offset
    // A converted loose file is read from memory (the file is closed then).
    bool converted_ = false;
    std::vector<uint8_t> memory_;
    Keystream stream_;
};

// The host path of an engine name: "\" between parts becomes "/" (the second byte of a
// double-byte character is never taken for a separator) and Shift-JIS becomes UTF-8.
std::string hostPathOf(std::string_view sjisName);

// The script's name (Shift-JIS, as the game's own system wrote paths: "movie\op.ogv") as
// the path handed to the player: UTF-8, with "/" between folders. A relative path is taken
// from the working directory as it stands; where no file of that name is there, from the
// game's folder (ending with "/"; empty: none): a game started from a desktop menu runs
// in the player's home folder, not beside its movies. An absolute name, a drive name or
// one with a ".." part would reach outside both: it gives an empty path (refused).
std::string moviePath(std::string_view sjisName, const std::string& gameFolder);

} // namespace velmira
