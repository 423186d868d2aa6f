// velmira-tool list [--format json] ARCHIVE: one line per index entry, in file order,
// below a header row: the member's name (UTF-8), its size in bytes, the key that scrambles
// it (0: stored plain) and the archive's revision, separated by tabs. With --format json
// each entry is one JSON object on a line ({"name": ..., "size": ..., "key": ...,
// "revision": ...}) and there is no header.
#include <cstdio>

#include "platform/encoding.h"
#include "resource/archive.h"
#include "tools/commands.h"

namespace velmira::tool {

int runList(const Args& args) {
    if (args.operands.size() != 1) return kExitUsage;
    bool json = false;
    if (const std::string* format = args.value("format")) {
        if (*format != "json" && *format != "text")
            return badValue("list", "format", *format, "text or json");
        json = *format == "json";
    }
    const std::string& path = args.operands[0];
    ArchiveDirectory directory;
    if (!readArchiveDirectory(path, directory)) {
        std::fprintf(stderr, "velmira-tool list: %s is not a readable archive\n", path.c_str());
        return kExitFailure;
    }
    if (!json) std::printf("name\tsize\tkey\trevision\n");
    for (const ArchiveDirectoryEntry& e : directory.entries) {
        const std::string name = platform::sjisToUtf8(e.name);
        if (json) {
            std::printf("{\"name\": %s, \"size\": %u, \"key\": %u, \"revision\": %u}\n",
                        jsonString(name).c_str(), e.size, static_cast<unsigned>(e.key),
                        directory.revision);
        } else {
            std::printf("%s\t%u\t%u\t%u\n", name.c_str(), e.size, static_cast<unsigned>(e.key),
                        directory.revision);
        }
    }
    if (!directory.complete) {
        std::fprintf(stderr, "velmira-tool list: the index of %s is cut short\n", path.c_str());
        return kExitFailure;
    }
    return kExitOk;
}

} // namespace velmira::tool
