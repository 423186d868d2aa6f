// velmira-tool pack OUT.dat --revision N [--key K] DIR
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
//    sample (platform/png_conversion.h):
//      converted img/bg.png: a palette picture -> 8-bit RGBA
//    A picture libpng cannot read either is stored as it is, with a warning on standard
//    error (velmira-tool lint names it too).
#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <system_error>
#include <vector>

#include "graphics/png_decoder.h"
#include "platform/encoding.h"
#include "platform/png_conversion.h"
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
    const char* refusal = pngHeaderRefusal(data.data(), data.size());
    if (!refusal) return true;
    std::vector<uint8_t> converted;
    std::string description;
    std::string error;
    if (!platform::convertPngToPlain(data.data(), data.size(), {kMaxPictureSide, kMaxPictureBytes},
                                     converted, description, error)) {
        std::fprintf(stderr,
                     "velmira-tool pack: warning: %s is stored as it is: the engine cannot draw "
                     "it (%s) and libpng cannot convert it (%s)\n",
                     name.c_str(), refusal, error.c_str());
        return true;
    }
    conversions.push_back("converted " + name + ": " + withoutAdvice(refusal) + " -> " +
                          description);
    data = std::move(converted);
    return true;
}

} // namespace

int runPack(const Args& args) {
    const std::vector<std::string>& positional = args.operands;
    std::optional<unsigned long> revision;
    unsigned long key = 1;
    for (const platform::GivenOption& given : args.options) {
        const bool isKey = given.name == "key";
        const auto value = parseNumber(given.value, isKey ? 255 : UINT32_MAX);
        if (!value)
            return badValue("pack", given.name, given.value,
                            isKey ? "a key from 0 to 255" : "a revision from 0 to 4294967295");
        (isKey ? key : revision.emplace()) = *value;
    }
    if (positional.size() != 2 || !revision) return kExitUsage;
    const fs::path out = positional[0];
    const fs::path dir = positional[1];

    std::error_code ec;
    if (!fs::is_directory(dir, ec)) {
        std::fprintf(stderr, "velmira-tool pack: %s is not a folder\n", dir.c_str());
        return kExitFailure;
    }
    // The files in the order of their paths, so that a pack reports the same way each time.
    std::vector<fs::path> files;
    for (fs::recursive_directory_iterator it(dir, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file(ec)) continue;
        // A previous output inside the packed folder is not packed into itself.
        if (fs::exists(out) && fs::equivalent(it->path(), out, ec)) continue;
        files.push_back(it->path().lexically_relative(dir));
    }
    if (ec) {
        std::fprintf(stderr, "velmira-tool pack: cannot list %s: %s\n", dir.c_str(),
                     ec.message().c_str());
        return kExitFailure;
    }
    std::sort(files.begin(), files.end());
    std::vector<ArchiveMember> members;
    std::set<std::string> names;
    std::vector<std::string> conversions;
    for (const fs::path& relative : files) {
        ArchiveMember member;
        member.name = memberNameOf(relative);
        member.key = static_cast<uint8_t>(key);
        if (member.name.empty() || member.name.size() > 255) {
            std::fprintf(stderr, "velmira-tool pack: cannot name a member after %s\n",
                         relative.c_str());
            return kExitFailure;
        }
        if (!names.insert(member.name).second) {
            std::fprintf(stderr, "velmira-tool pack: %s names the same member as another file\n",
                         relative.c_str());
            return kExitFailure;
        }
        if (!readFile(dir / relative, member.data)) {
            std::fprintf(stderr, "velmira-tool pack: cannot read %s\n", (dir / relative).c_str());
            return kExitFailure;
        }
        if (!storeAsTheEngineReads(relative, member.data, conversions)) return kExitFailure;
        members.push_back(std::move(member));
    }
    std::sort(members.begin(), members.end(),
              [](const ArchiveMember& a, const ArchiveMember& b) { return a.name < b.name; });
    std::string error;
    if (!writeArchiveFile(out.string(), static_cast<uint32_t>(*revision), members, &error)) {
        std::fprintf(stderr, "velmira-tool pack: cannot write %s: %s\n", out.c_str(),
                     error.c_str());
        return kExitFailure;
    }
    for (const std::string& line : conversions)
        std::printf("%s\n", line.c_str());
    return kExitOk;
}

} // namespace velmira::tool
