// velmira-tool: works on the engine's files from the command line.
#include <cstdio>
#include <cstring>

#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "tools/commands.h"

namespace velmira::tool {

platform::FontEngine& toolFonts() {
    // The window backend's set-up: the face table, then fontconfig.
    static platform::FreeTypeFontEngine fonts;
    return fonts;
}

} // namespace velmira::tool

namespace {

struct Command {
    const char* name;
    int (*run)(const velmira::tool::Args& args);
    const char* usage;
};

// One line per subcommand.
constexpr Command kCommands[] = {
    {"pack", velmira::tool::runPack, "pack OUT.dat --revision N [--key K] DIR"},
    {"list", velmira::tool::runList, "list ARCHIVE"},
    {"unpack", velmira::tool::runUnpack, "unpack ARCHIVE DIR"},
    {"lint", velmira::tool::runLint, "lint [--format json] GAME_DIR"},
    {"save-info", velmira::tool::runSaveInfo, "save-info [--thumbnail OUT.png] SLOT_FILE"},
    {"explore", velmira::tool::runExplore,
     "explore [--max-choices N] [--max-minutes M] [--jobs N] [--save-dir DIR]\n"
     "                       [--graph OUT.dot] [--second-visit] GAME_DIR"},
};

void printUsage() {
    std::fputs("usage:\n", stderr);
    for (const Command& c : kCommands)
        std::fprintf(stderr, "  velmira-tool %s\n", c.usage);
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit makes writes fail as a full disk does, instead of ending the tool.
    velmira::platform::ignoreFileSizeSignal();
    if (argc < 2) {
        printUsage();
        return velmira::tool::kExitUsage;
    }
    if (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "help") == 0) {
        printUsage();
        return velmira::tool::kExitOk;
    }
    for (const Command& c : kCommands) {
        if (std::strcmp(argv[1], c.name) != 0) continue;
        const int status = c.run(velmira::tool::Args(argv + 2, argv + argc));
        if (status == velmira::tool::kExitUsage)
            std::fprintf(stderr, "usage: velmira-tool %s\n", c.usage);
        return status;
    }
    std::fprintf(stderr, "velmira-tool: unknown command '%s'\n", argv[1]);
    printUsage();
    return velmira::tool::kExitUsage;
}
