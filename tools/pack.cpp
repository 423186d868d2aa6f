// velmira-tool pack OUT.dat --revision N [--key K] DIR
// velmira-tool pack --game GAME_DIR [--revision N] [--key K] OUT_DIR
//
// Every regular file below DIR becomes one member, named by its path below DIR with "\"
// between the parts, converted to Shift-JIS and lower-cased as the archive index would.
// Members are stored sorted by name, their data after the index. OUT is replaced as a
// whole, so a failed pack (a full disk, a file that cannot be converted) leaves the
// archive that was there before.
//
// Files are stored as the engine reads them, each conversion listed on standard output:
//  - texts (.txt, .img) in UTF-8 become Shift-JIS, and every text's LF line ends CR LF
//    (resource/source_text.h); Shift-JIS texts with CR LF are stored byte for byte. A
//    character Shift-JIS cannot hold stops the pack with its place:
//      velmira-tool pack: script/start.txt:3:7: U+00E9 (é) has no Shift-JIS spelling
//      converted script/start.txt: UTF-8 -> Shift-JIS, LF -> CR LF
//  - pictures (.png) the engine's decoder refuses for their layout - 16 bits per sample,
//    a palette, fewer than 8 bits, interlaced - are written again by libpng with 8 bits per
//    sample (graphics/authored_files.h, the routine velmira --dev and lint read them by):
//      converted img/bg.png: a palette picture -> 8-bit RGBA
//    A picture libpng cannot read either is stored as it is, with a warning on standard
//    error (velmira-tool lint names it too).
//
// With --game, a whole game folder as velmira --dev plays it becomes the game folder a
// player plays: the loose files below GAME_DIR/data/ are packed (as above) into
// OUT_DIR/data/system.dat, the archive the engine reads first, so the configuration and
// the splash picture are where the window is made from; the archives (*.dat) of
// GAME_DIR/data/ are copied beside it as they are, and GAME_DIR/movie/ (movies are plain
// files) to OUT_DIR/movie/. OUT_DIR is built as a hidden folder beside it and put in its
// place in one step, so a failed pack leaves the previous OUT_DIR as it was. An existing
// OUT_DIR is replaced only when it holds nothing but what a pack writes (data/ with
// archives, movie/): a folder with saves or anything else in it is left alone, and so is
// a link.
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/authored_files.h"
#include "platform/encoding.h"
#include "platform/files.h"
#include "resource/archive.h"
#include "resource/archive_writer.h"
#include "resource/sjis.h"
#include "resource/source_text.h"
#include "tools/commands.h"
#include "tools/member_names.h"

namespace velmira::tool {
namespace fs = std::filesystem;
namespace {

bool readFile(const fs::path& path, std::vector<uint8_t>& out) {
    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return !in.bad();
}

// The member name of a path below the packed folder; empty when a part has no Shift-JIS
// spelling (it would not come back unchanged on unpacking).
std::string memberNameOf(const fs::path& relative) {
    std::string name;
    for (const fs::path& part : relative) {
        const std::string utf8 = part.string();
        const std::string sjis = platform::utf8ToSjis(utf8);
        if (platform::sjisToUtf8(sjis) != utf8) return {};
        if (!name.empty()) name.push_back('\\');
        name += sjis;
    }
    return sjis::lowerAscii(name);
}

// The part of a picture's refusal before its advice: "a palette picture".
std::string withoutAdvice(const char* why) {
    const std::string text = why;
    return text.substr(0, text.find(" ("));
}

// Converts a file's bytes into what the engine reads, a line in conversions for each
// change; false (with the reason on standard error) when the pack must stop.
bool storeAsTheEngineReads(const fs::path& relative, std::vector<uint8_t>& data,
                           std::vector<std::string>& conversions) {
    const std::string name = relative.generic_string();
    if (isSourceTextName(name)) {
        SourceText text;
        if (!convertSourceText({reinterpret_cast<const char*>(data.data()), data.size()}, text)) {
            std::fprintf(stderr, "velmira-tool pack: %s:%u:%u: %s\n", name.c_str(), text.line,
                         text.column, text.problem().c_str());
            return false;
        }
        if (text.fromUtf8 || text.lineEndsMended) {
            std::string what = text.fromUtf8 ? "UTF-8 -> Shift-JIS" : "";
            if (text.lineEndsMended) what += what.empty() ? "LF -> CR LF" : ", LF -> CR LF";
            conversions.push_back("converted " + name + ": " + what);
            data.assign(text.bytes.begin(), text.bytes.end());
        }
        return true;
    }
    if (!sjis::endsWithIgnoringCase(name, ".png")) return true;
    const AuthoredPicture stored = storeAuthoredPicture(data);
    if (stored.converted) {
        conversions.push_back("converted " + name + ": " + withoutAdvice(stored.refusal) + " -> " +
                              stored.description);
    } else if (stored.refusal) {
        std::fprintf(stderr,
                     "velmira-tool pack: warning: %s is stored as it is: the engine cannot draw "
                     "it (%s) and libpng cannot convert it (%s)\n",
                     name.c_str(), stored.refusal, stored.error.c_str());
    }
    return true;
}

// The members of every regular file below dir (but skipped ones), stored as the engine
// reads them and sorted by name; false (with the reason on standard error) when the pack
// must stop.
bool gatherMembers(const fs::path& dir, uint8_t key,
                   const std::function<bool(const fs::path&)>& skipped,
                   std::vector<ArchiveMember>& members, std::vector<std::string>& conversions) {
    std::error_code ec;
    // The files in the order of their paths, so that a pack reports the same way each time.
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec) || skipped(it->path())) continue;
        files.push_back(it->path().lexically_relative(dir));
    }
    if (ec) {
        std::fprintf(stderr, "velmira-tool pack: cannot list %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return false;
    }
    std::sort(files.begin(), files.end());
    std::set<std::string> names;
    for (const fs::path& relative : files) {
        ArchiveMember member;
        member.name = memberNameOf(relative);
        member.key = key;
        if (member.name.empty() || member.name.size() > 255) {
            std::fprintf(stderr, "velmira-tool pack: cannot name a member after %s\n",
                         relative.c_str());
            return false;
        }
        if (!names.insert(member.name).second) {
            std::fprintf(stderr, "velmira-tool pack: %s names the same member as another file\n",
                         relative.c_str());
            return false;
        }
        if (!readFile(dir / relative, member.data)) {
            std::fprintf(stderr, "velmira-tool pack: cannot read %s\n", (dir / relative).c_str());
            return false;
        }
        if (!storeAsTheEngineReads(relative, member.data, conversions)) return false;
        members.push_back(std::move(member));
    }
    std::sort(members.begin(), members.end(),
              [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
    return true;
}

bool writeArchive(const fs::path& out, uint32_t revision, const std::vector<ArchiveMember>& members,
                  const std::string& shown) {
    std::string error;
    if (writeArchiveFile(out.string(), revision, members, &error)) return true;
    std::fprintf(stderr, "velmira-tool pack: cannot write %s: %s\n", shown.c_str(), error.c_str());
    return false;
}

// Copies the file from to the path to, synced as every file the tool writes; false with
// the reason on standard error.
bool copyFile(const fs::path& from, const fs::path& to) {
    std::ifstream in(from, std::ios::binary);
    platform::FileReplacement out;
    std::string error;
    if (!in) {
        std::fprintf(stderr, "velmira-tool pack: cannot read %s\n", from.c_str());
        return false;
    }
    if (!out.open(to.string(), &error)) {
        std::fprintf(stderr, "velmira-tool pack: %s\n", error.c_str());
        return false;
    }
    std::vector<uint8_t> buffer(1 << 20);
    while (in) {
        in.read(reinterpret_cast<char*>(buffer.data()),
                static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got > 0 && !out.append({buffer.data(), got}, &error)) {
            std::fprintf(stderr, "velmira-tool pack: %s\n", error.c_str());
            return false;
        }
    }
    if (in.bad()) {
        std::fprintf(stderr, "velmira-tool pack: cannot read %s\n", from.c_str());
        return false;
    }
    if (!out.commit(&error)) {
        std::fprintf(stderr, "velmira-tool pack: %s\n", error.c_str());
        return false;
    }
    return true;
}

bool isArchiveName(const fs::path& path) {
    const std::string name = path.filename().string();
    return name.size() >= 4 && sjis::endsWithIgnoringCase(name, ".dat");
}

// What in an existing output folder a pack did not write ("save", "data/notes.txt"), or
// empty when it holds only data/ with archives and movie/: only such a folder is replaced.
std::string foreignEntry(const fs::path& out) {
    std::error_code ec;
    for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        const bool folder = it->is_directory(ec) && !it->is_symlink(ec);
        if (name == "movie" && folder) continue;
        if (name != "data" || !folder) return name;
        for (fs::directory_iterator at(it->path(), ec); !ec && at != end; at.increment(ec)) {
            if (!isArchiveName(at->path()) || at->is_symlink(ec) || !at->is_regular_file(ec))
                return "data/" + at->path().filename().string();
        }
    }
    return ec ? "something that cannot be read (" + ec.message() + ")" : "";
}

// velmira-tool pack --game GAME_DIR OUT_DIR: see the top of the file.
int packGame(const fs::path& game, fs::path out, uint32_t revision, uint8_t key) {
    std::error_code ec;
    const fs::path data = game / "data";
    if (!fs::is_directory(data, ec)) {
        std::fprintf(stderr, "velmira-tool pack: %s holds no game: it has no data/ folder\n",
                     game.c_str());
        return kExitFailure;
    }
    // "out/" names the folder out.
    while (out.has_relative_path() && !out.has_filename())
        out = out.parent_path();
    const fs::path fullOut = fs::weakly_canonical(fs::absolute(out), ec);
    const fs::path fullGame = fs::weakly_canonical(fs::absolute(game), ec);
    const auto inside = [](const fs::path& path, const fs::path& folder) {
        const fs::path relative = path.lexically_relative(folder);
        return !relative.empty() && *relative.begin() != "..";
    };
    if (!out.has_filename() || out.filename() == "." || out.filename() == ".." ||
        inside(fullGame, fullOut) || inside(fullOut, fullGame / "data")) {
        std::fprintf(stderr,
                     "velmira-tool pack: %s cannot be the output folder: the game's folder "
                     "is inside it or it is inside the game's data/\n",
                     out.c_str());
        return kExitFailure;
    }
    const fs::file_status status = fs::symlink_status(out, ec);
    if (fs::is_symlink(status)) {
        std::fprintf(stderr,
                     "velmira-tool pack: %s is a link: the output is not written through it\n",
                     out.c_str());
        return kExitFailure;
    }
    if (fs::exists(status)) {
        if (!fs::is_directory(status)) {
            std::fprintf(stderr, "velmira-tool pack: %s is not a folder\n", out.c_str());
            return kExitFailure;
        }
        const std::string foreign = foreignEntry(out);
        if (!foreign.empty()) {
            std::fprintf(stderr,
                         "velmira-tool pack: %s holds %s, which a pack does not write: it is not "
                         "replaced (empty it, or pack into another folder)\n",
                         out.c_str(), foreign.c_str());
            return kExitFailure;
        }
    }

    // The archives of data/ are copied; every other file below data/ is a loose file.
    std::vector<fs::path> archives;
    for (fs::directory_iterator it(data, ec), end; !ec && it != end; it.increment(ec)) {
        if (isArchiveName(it->path()) && it->is_regular_file(ec)) archives.push_back(it->path());
    }
    std::sort(archives.begin(), archives.end());
    const auto isArchive = [&](const fs::path& path) {
        return std::find(archives.begin(), archives.end(), path) != archives.end();
    };
    std::vector<ArchiveMember> members;
    std::vector<std::string> conversions;
    if (!gatherMembers(data, key, isArchive, members, conversions)) return kExitFailure;
    std::set<std::string> looseNames;
    for (const ArchiveMember& member : members)
        looseNames.insert(member.name);
    std::vector<ArchiveDirectory> copied(archives.size());
    for (size_t i = 0; i < archives.size(); ++i) {
        const std::string name = archives[i].filename().string();
        if (!readArchiveDirectory(archives[i].string(), copied[i])) {
            std::fprintf(stderr, "velmira-tool pack: data/%s is not a game archive\n",
                         name.c_str());
            return kExitFailure;
        }
        if (!members.empty() && sjis::lowerAscii(name) == "system.dat") {
            std::fprintf(stderr,
                         "velmira-tool pack: data/%s is an archive already, and the loose files "
                         "of data/ are packed into system.dat: move it out of data/, or pack "
                         "the loose files with velmira-tool pack OUT.dat\n",
                         name.c_str());
            return kExitFailure;
        }
        for (const ArchiveDirectoryEntry& entry : copied[i].entries) {
            if (looseNames.count(entry.name))
                std::fprintf(stderr,
                             "velmira-tool pack: warning: data/%s (revision %u) holds %s, which "
                             "is also a loose file, packed into system.dat (revision %u): the "
                             "game reads the one of the higher revision\n",
                             name.c_str(), copied[i].revision, entry.name.c_str(), revision);
        }
    }
    if (members.empty() && archives.empty()) {
        std::fprintf(stderr, "velmira-tool pack: %s holds no game: its data/ folder is empty\n",
                     game.c_str());
        return kExitFailure;
    }

    // What a pack killed on the way left beside the output goes first.
    platform::removeStaleFoldersBeside(out.string());
    std::string error;
    const std::string built = platform::makeFolderBeside(out.string(), &error);
    if (built.empty()) {
        std::fprintf(stderr, "velmira-tool pack: %s\n", error.c_str());
        return kExitFailure;
    }
    const auto build = [&]() {
        const fs::path into = fs::path(built) / "data";
        fs::create_directory(into, ec);
        if (ec) {
            std::fprintf(stderr, "velmira-tool pack: cannot create %s: %s\n", into.c_str(),
                         ec.message().c_str());
            return false;
        }
        if (!members.empty() && !writeArchive(into / "system.dat", revision, members,
                                              (out / "data" / "system.dat").string()))
            return false;
        for (const fs::path& archive : archives)
            if (!copyFile(archive, into / archive.filename())) return false;
        const fs::path movies = game / "movie";
        if (!fs::is_directory(movies, ec)) return true;
        std::vector<fs::path> files;
        for (fs::recursive_directory_iterator it(movies, ec), end; !ec && it != end;
             it.increment(ec))
            if (it->is_regular_file(ec)) files.push_back(it->path().lexically_relative(movies));
        if (ec) {
            std::fprintf(stderr, "velmira-tool pack: cannot list %s: %s\n", movies.c_str(),
                         ec.message().c_str());
            return false;
        }
        for (const fs::path& file : files) {
            const fs::path to = fs::path(built) / "movie" / file;
            fs::create_directories(to.parent_path(), ec);
            if (ec || !copyFile(movies / file, to)) {
                if (ec)
                    std::fprintf(stderr, "velmira-tool pack: cannot create %s: %s\n",
                                 to.parent_path().c_str(), ec.message().c_str());
                return false;
            }
        }
        return true;
    };
    const bool done = build() && platform::swapFolderInto(built, out.string(), &error);
    if (!done && !error.empty()) std::fprintf(stderr, "velmira-tool pack: %s\n", error.c_str());
    // After the swap, built holds the previous output; after a failure, the unfinished one.
    fs::remove_all(built, ec);
    if (!done) return kExitFailure;
    for (const std::string& line : conversions)
        std::printf("%s\n", line.c_str());
    if (!members.empty())
        std::printf("wrote %s: %zu members, revision %u\n", (out / "data" / "system.dat").c_str(),
                    members.size(), revision);
    for (const fs::path& archive : archives)
        std::printf("copied %s\n", (out / "data" / archive.filename()).c_str());
    return kExitOk;
}

} // namespace

int runPack(const Args& args) {
    const std::vector<std::string>& positional = args.operands;
    std::optional<unsigned long> revision;
    unsigned long key = 1;
    const std::string* game = nullptr;
    for (const platform::GivenOption& given : args.options) {
        if (given.name == "game") {
            game = &given.value;
            continue;
        }
        const bool isKey = given.name == "key";
        const auto value = parseNumber(given.value, isKey ? 255 : UINT32_MAX);
        if (!value)
            return badValue("pack", given.name, given.value,
                            isKey ? "a key from 0 to 255" : "a revision from 0 to 4294967295");
        (isKey ? key : revision.emplace()) = *value;
    }
    if (game) {
        if (positional.size() != 1 || game->empty()) return kExitUsage;
        return packGame(*game, positional[0], static_cast<uint32_t>(revision.value_or(1)),
                        static_cast<uint8_t>(key));
    }
    if (positional.size() != 2 || !revision) return kExitUsage;
    const fs::path out = positional[0];
    const fs::path dir = positional[1];

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "velmira-tool pack: %s is not a folder\n", dir.c_str());
        return kExitFailure;
    }
    // A previous output inside the packed folder is not packed into itself.
    const auto isOutput = [&](const fs::path& path) {
        std::error_code same;
        return fs::exists(out) && fs::equivalent(path, out, same);
    };
    std::vector<ArchiveMember> members;
    std::vector<std::string> conversions;
    if (!gatherMembers(dir, static_cast<uint8_t>(key), isOutput, members, conversions) ||
        !writeArchive(out, static_cast<uint32_t>(*revision), members, out.string()))
        return kExitFailure;
    for (const std::string& line : conversions)
        std::printf("%s\n", line.c_str());
    return kExitOk;
}

} // namespace velmira::tool
