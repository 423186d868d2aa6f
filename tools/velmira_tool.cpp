// velmira-tool: works on the engine's files from the command line.
#include <cstdio>
#include <span>
#include <string_view>

#include "platform/command_line.h"
#include "platform/files.h"
#include "platform/fonts/freetype_fonts.h"
#include "tools/commands.h"

#ifndef VELMIRA_VERSION
// The fallback when the build defines no VELMIRA_VERSION. printVersion pastes the macro next to a
// string literal, so any definition given at build time must also expand to a string literal.
#define VELMIRA_VERSION "unknown"
#endif

namespace velmira::tool {

// Every caller gets the same engine. The function-local static is built on the first call only,
// and the language makes that construction happen once even when first calls overlap.
platform::FontEngine& toolFonts() {
    // The window backend's set-up: the face table, then fontconfig.
    static platform::FreeTypeFontEngine fonts;
    return fonts;
}

// Prints "velmira-tool COMMAND: --OPTION VALUE: WANTED" on stderr and returns kExitUsage, so a
// command can reject an option's value with a single return. For example, badValue("explore",
// "jobs", "0", "1 to 256") prints "velmira-tool explore: --jobs 0: 1 to 256", and main then adds
// the command's usage line.
int badValue(std::string_view command, std::string_view option, std::string_view value,
             std::string_view wanted) {
    // A string_view need not end in a zero byte, so each view is printed with %.*s, with its
    // length passed as an int.
    std::fprintf(stderr, "velmira-tool %.*s: --%.*s %.*s: %.*s\n", static_cast<int>(command.size()),
                 command.data(), static_cast<int>(option.size()), option.data(),
                 static_cast<int>(value.size()), value.data(), static_cast<int>(wanted.size()),
                 wanted.data());
    return kExitUsage;
}

std::string jsonString(std::string_view text) {
    std::string out = "\"";
    for (char c : text) {
        // Where char is signed, bytes of 0x80 and up would compare as negative and count as
        // control bytes; the unsigned copy keeps the < 0x20 test to 0x00 through 0x1F.
        const auto byte = static_cast<unsigned char>(c);
        if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else if (byte < 0x20) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\u%04x", byte);
            out += escaped;
        } else {
            out += c;
        }
    }
    return out + "\"";
}

} // namespace velmira::tool

namespace {

using velmira::platform::CommandOption;

// Each option is its name, the placeholder shown for its value and its help text, with embedded
// newlines breaking the help into lines. An empty placeholder is used for options written without
// a value, such as --second-visit and --merge.
constexpr CommandOption kPackOptions[] = {
    {"game", "GAME_DIR",
     "pack a whole game folder: the loose files of GAME_DIR/data/ into\n"
     "OUT_DIR/data/system.dat, its archives and movie/ copied beside"},
    {"revision", "N",
     "the archive's revision (required; with --game 1 by default): of\n"
     "two archives holding a member, the newer revision wins"},
    {"key", "K", "scramble every member with key K, 0 to 255 (default 1; 0 stores\nit plain)"},
};
constexpr CommandOption kListOptions[] = {
    {"format", "text|json",
     "text (default): a header row, then a line per member with its\n"
     "name, size in bytes, key and the archive's revision, separated\n"
     "by tabs; json: a JSON object per member on a line"},
};
constexpr CommandOption kLintOptions[] = {
    {"format", "text|json",
     "text (default): a line per finding; json: a JSON object per\n"
     "finding on a line, and nothing else"},
};
constexpr CommandOption kSaveInfoOptions[] = {
    {"thumbnail", "OUT.png", "write the slot's picture as a PNG file"},
};
constexpr CommandOption kExploreOptions[] = {
    {"max-choices", "N", "cut a route after N choices (default 64)"},
    {"max-minutes", "M", "cut a route after M virtual minutes (default 10, at most 60000)"},
    {"jobs", "N", "make N runs at once, 1 to 256 (default: one per core)"},
    {"save-dir", "DIR",
     "start every run from a copy of the save folder DIR (default: a\nfresh player)"},
    {"graph", "OUT.dot",
     "write the route tree as Graphviz DOT, and an SVG beside it when\n"
     "dot is installed"},
    {"second-visit", "", "play every route again over the save folder its run left behind"},
    {"format", "text|json",
     "text (default): a line per route, failing line and script with\n"
     "unreached lines, then a summary; json: a JSON object per line,\n"
     "with every run, for --merge"},
    {"shard", "K/N",
     "explore only the K-th of N parts of the route tree (1 <= K <= N),\n"
     "to be merged with the others"},
    {"merge", "",
     "read the json reports of shards given as operands and report them\n"
     "as one exploration"},
};
constexpr CommandOption kNewOptions[] = {
    {"title", "T", "the game's title (default 新しいゲーム); blanks become full-width\nspaces"},
    {"size", "800x600", "the frame's size: 800x600, the one the engine's screens fit"},
    {"vendor", "V",
     "the maker named on the version page (default 作者名); blanks become\nfull-width spaces"},
};

// One row of kCommands. The table's order is the order of the usage lines, of the --help summary
// and of main's search by name.
struct Command {
    const char* name;
    // Gets the parsed command line and returns the process exit status. Returning kExitUsage also
    // makes main print the command's usage line.
    int (*run)(const velmira::tool::Args& args);
    std::span<const CommandOption> options;
    const char* usage;   // the command line after "velmira-tool"
    const char* summary; // one line for velmira-tool --help
    const char* about;   // what the command does, for its own --help
};

// Every command of the tool, with its options.
constexpr Command kCommands[] = {
    {"pack", velmira::tool::runPack, kPackOptions,
     "pack OUT.dat --revision N [--key K] DIR\n"
     "       velmira-tool pack --game GAME_DIR [--revision N] [--key K] OUT_DIR",
     "pack the files below a folder into an archive, or a whole game",
     "Packs every file below DIR into OUT.dat, each member named by its path below DIR\n"
     "(folders joined with a backslash, lower-cased). OUT.dat is replaced as a whole.\n"
     "Texts (.txt, .img) in UTF-8 are stored as Shift-JIS and LF line ends as CR LF;\n"
     "PNG pictures the engine cannot draw (16-bit, palette, interlaced) with 8 bits per\n"
     "sample; each conversion is listed.\n"
     "With --game, the game folder GAME_DIR (as velmira --dev plays it) becomes the game\n"
     "folder OUT_DIR a player plays: the loose files below GAME_DIR/data/ are packed into\n"
     "OUT_DIR/data/system.dat, the archives of GAME_DIR/data/ and the movies of\n"
     "GAME_DIR/movie/ are copied. OUT_DIR is replaced as a whole, and only when it holds\n"
     "nothing but a previous pack's output; a link is not written through.\n"},
    {"list", velmira::tool::runList, kListOptions, "list [--format text|json] ARCHIVE",
     "print the members of an archive", "Prints the members of ARCHIVE in index order.\n"},
    {"unpack",
     velmira::tool::runUnpack,
     {},
     "unpack ARCHIVE DIR",
     "write the members of an archive below a folder",
     "Writes the members of ARCHIVE below DIR; members whose names would leave DIR are\n"
     "refused and reported.\n"},
    {"lint", velmira::tool::runLint, kLintOptions, "lint [--format text|json] GAME_DIR",
     "check a game's scripts, pictures and sounds before it ships",
     "Reads GAME_DIR as the engine does - every script reachable from start.txt, the\n"
     "configuration, every archive member and loose file, the pictures of the engine's\n"
     "own screens - and reports what would fail or show otherwise than written, one\n"
     "finding a line: PATH:LINE:COLUMN: error|warning: MESSAGE [CODE], the path relative\n"
     "to GAME_DIR. Exit status 1 when an error was found; warnings alone give 0.\n"},
    {"save-info", velmira::tool::runSaveInfo, kSaveInfoOptions,
     "save-info [--thumbnail OUT.png] SLOT_FILE", "show what a saved game holds",
     "Prints a slot file's header and every entry of its sections. Exit status 1 for a\n"
     "broken file.\n"},
    {"explore", velmira::tool::runExplore, kExploreOptions,
     "explore [--max-choices N] [--max-minutes M] [--jobs N] [--save-dir DIR]\n"
     "                     [--graph OUT.dot] [--second-visit] [--format text|json]\n"
     "                     [--shard K/N] GAME_DIR\n"
     "       velmira-tool explore [--format text|json] --merge REPORT.json...",
     "play every route of a game and report the lines that fail",
     "Plays the game in GAME_DIR headless through every combination of choices with the\n"
     "velmira program beside the tool, taking each choice from the state its menu was\n"
     "reached in and exploring a state once, and reports each route (or the route it\n"
     "joins), every failing line with the number of routes that met it, and the lines\n"
     "no route ran. Exit status 1 when a failing line was met.\n"},
    {"new", velmira::tool::runNew, kNewOptions, "new [--title T] [--vendor V] [--size 800x600] DIR",
     "make a game that plays at once, to start writing from",
     "Makes the folder DIR (new, or empty) holding a small game: its configuration, two\n"
     "scripts in UTF-8 with a text choice and a map choice, a background, a character,\n"
     "music, an effect, a voice and every picture of the engine's screens, and a\n"
     "README.txt naming each file. 'velmira --dev DIR' plays it. The game is made beside\n"
     "DIR and renamed to it when complete. Exit status 1 when DIR exists and is not\n"
     "empty, or the game cannot be written.\n"},
};

// The prefix of every message and usage line, so the tool names itself the same way however it was
// invoked.
constexpr char kToolName[] = "velmira-tool";

// Prints each command's usage after the tool name. The usage texts of pack and explore carry a
// second "velmira-tool ..." line for their other form, indented to line up beneath the first.
void printUsage(std::FILE* to) {
    std::fputs("usage:\n", to);
    for (const Command& c : kCommands)
        std::fprintf(to, "  %s %s\n", kToolName, c.usage);
}

// Lists each command's name in a 12-column field, followed by its one-line summary, and ends with
// the meaning of the exit statuses.
void printHelp() {
    std::printf("usage: %s [--help] [--version] COMMAND [ARGS]\n\n"
                "Works on the files of games made for the Velmira engine. Commands:\n\n",
                kToolName);
    for (const Command& c : kCommands)
        std::printf("  %-12s%s\n", c.name, c.summary);
    std::printf("\n'%s COMMAND --help' explains a command and its options.\n"
                "Exit status: 0 on success, 1 when a command found a problem or failed, 2 for a\n"
                "bad command line.\n",
                kToolName);
}

// Prints the command's usage, then its about text, which ends in a newline, then the help that
// optionHelp builds from the command's option table.
void printCommandHelp(const Command& c) {
    std::printf("usage: %s %s\n\n%s\n%s", kToolName, c.usage, c.about,
                velmira::platform::optionHelp(c.options).c_str());
}

// The name and version are joined into one format string at compile time, so the version text is
// never read as a format.
void printVersion() {
    std::printf("%s " VELMIRA_VERSION "\n", kToolName);
}

// Reports a tool-level mistake on stderr, prints the usage of every command after it and returns
// kExitUsage.
int usageError(const std::string& what) {
    std::fprintf(stderr, "%s: %s\n", kToolName, what.c_str());
    printUsage(stderr);
    return velmira::tool::kExitUsage;
}

} // namespace

int main(int argc, char** argv) {
    // A file-size limit makes writes fail as a full disk does, instead of ending the tool.
    velmira::platform::ignoreFileSizeSignal();
    if (argc < 2) return usageError("no command given");
    const std::string_view first = argv[1];
    // These forms count only as the first argument. After a command name, --help goes through
    // parseCommandLine and shows that command's own help instead.
    if (first == "--help" || first == "-h" || first == "help") {
        printHelp();
        return velmira::tool::kExitOk;
    }
    if (first == "--version") {
        printVersion();
        return velmira::tool::kExitOk;
    }
    // Exact, case-sensitive match on the first argument. The loop returns from inside on a match,
    // so falling out of it means no command has that name.
    for (const Command& c : kCommands) {
        if (first != c.name) continue;
        // argv + 2 skips the program name and the command name, so the parser sees only the
        // command's own arguments.
        const std::vector<std::string> args(argv + 2, argv + argc);
        velmira::tool::Args line;
        std::string error;
        // The command line is parsed before help or version is looked at. A bad option therefore
        // gives a usage error even when --help is also given.
        if (!velmira::platform::parseCommandLine(c.options, args, line, error)) {
            std::fprintf(stderr, "%s %s: %s\nusage: %s %s\n", kToolName, c.name, error.c_str(),
                         kToolName, c.usage);
            return velmira::tool::kExitUsage;
        }
        // Help takes precedence over version, and either one ends the tool without running the
        // command.
        if (line.help) {
            printCommandHelp(c);
            return velmira::tool::kExitOk;
        }
        if (line.version) {
            printVersion();
            return velmira::tool::kExitOk;
        }
        // The command's status becomes the process exit status unchanged.
        const int status = c.run(line);
        if (status == velmira::tool::kExitUsage)
            std::fprintf(stderr, "usage: %s %s\n", kToolName, c.usage);
        return status;
    }
    // An argument starting with "-" is reported as an unknown option rather than an unknown
    // command; both get the full usage and exit with kExitUsage.
    if (first.starts_with("-")) return usageError("unknown option " + std::string(first));
    return usageError("unknown command '" + std::string(first) + "'");
}
