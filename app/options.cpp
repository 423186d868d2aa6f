/*
 * Turns the program's arguments into an `Options` value and builds the `--help` text from the same
 * option table. `parseOptions` hands the arguments after the program name to the platform parser.
 * It then converts and checks each given option's value in the order given, so a repeated option
 * keeps its last value, except `--set`, which adds to a list. Once every option is read, it checks
 * the rules that tie options together, so their order on the command line does not matter.
 * `parseDateOption` accepts `--date` only when it matches a fixed pattern and a calendar round
 * trip.
 */
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <string_view>

#include "script/choice_numbers.h"

namespace velmira {

namespace {

// Each entry is a name, the placeholder shown for its value, and the explanation with its own line
// breaks. Entries with an empty placeholder are the ones `parseOptions` treats as switches that
// take no value.
constexpr platform::CommandOption kOptions[] = {
    {"scale", "N|auto",
     "show every frame pixel as N x N pixels (1 to 8); auto, the\n"
     "default, is the largest scale whose window fits the desktop,\n"
     "and a larger N is reduced to it"},
    {"filter", "sharp|smooth",
     "how the enlarged frame is drawn: sharp (square pixels) or\n"
     "smooth at every size; by default sharp at whole-number\n"
     "sizes and smooth in between"},
    {"save-dir", "DIR",
     "keep saves, flags and preferences in DIR (default: GAME_DIR/save\n"
     "where it can be written, else $XDG_DATA_HOME/velmira/GAME)"},
    {"trace", "", "print the engine's debug trace to standard error"},
    {"headless", "", "run without a window or sound card, on a virtual clock"},
    {"timeline", "FILE", "(headless) input events at virtual times, from FILE"},
    {"max-ms", "N",
     "(headless) close the game after N virtual milliseconds\n"
     "(default 600000; 0: never)"},
    {"audio-out", "FILE.wav", "(headless) record what the game played as a WAV file"},
    {"date", "YYYY-MM-DDTHH:MM",
     "(headless) the calendar's date and time when the run starts,\n"
     "which saves record (default: a fixed date)"},
    {"choose", "N,N,...",
     "(headless) take these choices, one as each menu opens; the run\n"
     "ends at a menu when they are used up"},
    {"route-state", "FILE",
     "(headless) start from a route state FILE that --route-state-out\n"
     "wrote, instead of from the start (a tool for exploring routes)"},
    {"route-state-out", "FILE",
     "(headless, with --choose) where the choices are used up at a\n"
     "menu, write the game's state there to FILE, to take each choice\n"
     "from (a tool for exploring routes)"},
    {"dev", "",
     "author mode: read the game's loose files as velmira-tool pack\n"
     "would store them (UTF-8 texts, any PNG), show the last error\n"
     "lines in a band at the bottom of the window, and let R read the\n"
     "files again and resume on the same page"},
    {"warp", "FILE[:LABEL]",
     "(with --dev) start at LABEL of the script FILE (its first line\n"
     "without LABEL) with fresh variables"},
    {"set", "NAME=VALUE",
     "(with --dev) set the variable NAME to the whole number VALUE\n"
     "before the game starts; may be given more than once"},
};

} // namespace

// The span lets the header declare the table without its size, and both the parser and `helpText`
// read it.
const std::span<const platform::CommandOption> kOptionTable = kOptions;

// The parts come in a fixed order: usage, what the program plays, the table's option lines, exit
// statuses, and last the caller's keys reference.
std::string helpText(const std::string& keysReference) {
    std::string text = kUsage;
    text += "\n"
            "Plays the visual-novel game in GAME_DIR, the folder that holds its data/ folder\n"
            "(without GAME_DIR, the folder of the velmira program).\n"
            "\n";
    text += platform::optionHelp(kOptionTable);
    text += "\n"
            "Exit status: 0 when the game ended, 2 for a bad command line, timeline or a\n"
            "GAME_DIR that holds no game, 3 when a headless run could not do what its\n"
            "timeline asked.\n"
            "\n"
            "Keys and mouse: ";
    text += keysReference;
    text += "\n";
    return text;
}

std::optional<platform::LocalTime> parseDateOption(std::string_view text) {
    // Exactly "YYYY-MM-DDTHH:MM": digits where the pattern has 9.
    constexpr std::string_view kPattern = "9999-99-99T99:99";
    if (text.size() != kPattern.size()) return std::nullopt;
    for (size_t i = 0; i < text.size(); ++i) {
        const bool digit = text[i] >= '0' && text[i] <= '9';
        // A '9' in the pattern needs a digit there, and any other character must match exactly, so
        // signs, spaces and other separators are rejected before any number is read.
        if (kPattern[i] == '9' ? !digit : text[i] != kPattern[i]) return std::nullopt;
    }
    auto number = [&](size_t at, size_t length) {
        int32_t n = 0;
        for (size_t i = at; i < at + length; ++i)
            n = n * 10 + (text[i] - '0');
        return n;
    };
    platform::LocalTime t;
    t.year = number(0, 4);
    t.month = number(5, 2);
    t.day = number(8, 2);
    t.hour = number(11, 2);
    t.minute = number(14, 2);
    // Four digits already cap the year at 9999 and digits rule out negatives, so only these bounds
    // need checking. A day's upper limit depends on the month and is left to the round trip below.
    if (t.year < 1601 || t.month < 1 || t.month > 12 || t.day < 1 || t.hour > 23 || t.minute > 59)
        return std::nullopt;
    // The day exists when it is still in its month the day after the month's first.
    const platform::CivilDate check =
        platform::civilFromDays(platform::daysFromCivil(t.year, t.month, t.day));
    // For example, day 31 of month 4 becomes day 1 of month 5 on the way back, so the month
    // differs and the date is rejected.
    if (check.month != t.month || check.day != t.day) return std::nullopt;
    return t;
}

bool parseOptions(int argc, const char* const* argv, Options& options, std::string& error) {
    // Starting from the defaults means a second call begins from scratch and does not keep values
    // from an earlier command line.
    options = Options{};
    // `std::min(argc, 1)` skips the program name, and with `argc` 0 the argument list is empty.
    const std::vector<std::string> args(argv + std::min(argc, 1), argv + argc);
    platform::CommandLine line;
    if (!platform::parseCommandLine(kOptionTable, args, line, error)) {
        error += " (velmira --help lists the options)";
        return false;
    }
    options.help = line.help;
    options.version = line.version;
    // `maxMs` has a nonzero default, so its value cannot show whether `--max-ms` was given; the
    // headless check below needs to know.
    bool sawMaxMs = false;
    for (const platform::GivenOption& given : line.options) {
        const std::string_view name = given.name;
        const std::string& text = given.value;
        if (name == "headless") {
            options.headless = true;
        } else if (name == "trace") {
            options.trace = true;
        } else if (name == "timeline") {
            options.timelinePath = text;
        } else if (name == "audio-out") {
            options.audioOutPath = text;
        } else if (name == "save-dir") {
            options.saveDir = text;
            if (options.saveDir.empty()) {
                error = "--save-dir needs a folder";
                return false;
            }
        } else if (name == "max-ms") {
            // Parsing into the unsigned `maxMs` rejects a minus sign and values past `uint32_t`.
            // Trailing characters and empty text fail the check below, and "0" passes, which the
            // help text calls never.
            const auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), options.maxMs);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty()) {
                error = "--max-ms needs a number of milliseconds";
                return false;
            }
            sawMaxMs = true;
        } else if (name == "date") {
            options.date = parseDateOption(text);
            if (!options.date) {
                error = "--date needs a date and time written YYYY-MM-DDTHH:MM";
                return false;
            }
        } else if (name == "choose") {
            // Numbers from 1, separated by commas; an empty list takes no choice at all.
            std::optional<std::vector<int32_t>> numbers = parseChoiceNumbers(text);
            if (!numbers) {
                error = "--choose needs choice numbers from 1, separated by commas";
                return false;
            }
            options.choose = std::move(*numbers);
        } else if (name == "route-state" || name == "route-state-out") {
            if (text.empty()) {
                error = "--" + std::string(name) + " needs a file";
                return false;
            }
            (name == "route-state" ? options.routeState : options.routeStateOut) = text;
        } else if (name == "dev") {
            options.author.on = true;
        } else if (name == "warp") {
            // The label is what follows the last colon; a script's name has none.
            const size_t colon = text.rfind(':');
            // `substr(0, npos)` keeps the whole text when there is no colon. For "a:b:c" the
            // script is "a:b" and the label is "c".
            options.author.warpScript = text.substr(0, colon);
            if (colon != std::string::npos) options.author.warpLabel = text.substr(colon + 1);
            if (options.author.warpScript.empty() ||
                (colon != std::string::npos && options.author.warpLabel.empty())) {
                error = "--warp needs a script, and a label after a colon";
                return false;
            }
        } else if (name == "set") {
            const size_t equals = text.find('=');
            int32_t value = 0;
            // With no '=', parsing starts at the text's start only so the pointers stay valid; the
            // check below rejects that case anyway. "n=-3" is accepted as -3, "=5" fails the
            // `equals == 0` test, and "n=" fails `number == end`.
            const char* number = text.data() + (equals == std::string::npos ? 0 : equals + 1);
            const auto [end, ec] = std::from_chars(number, text.data() + text.size(), value);
            if (equals == 0 || equals == std::string::npos || ec != std::errc() ||
                end != text.data() + text.size() || number == end) {
                error = "--set needs NAME=VALUE with a whole number for VALUE";
                return false;
            }
            options.author.sets.emplace_back(text.substr(0, equals), value);
        } else if (name == "scale") {
            // `continue` skips the range check, which would reject `kScaleAuto` (0). A typed "0"
            // therefore fails, and only the word `auto` selects automatic scale.
            if (text == "auto") {
                options.scale = kScaleAuto;
                continue;
            }
            const auto [end, ec] =
                std::from_chars(text.data(), text.data() + text.size(), options.scale);
            if (ec != std::errc() || end != text.data() + text.size() || text.empty() ||
                options.scale < 1 || options.scale > kMaxScale) {
                error =
                    "--scale needs auto or a whole number from 1 to " + std::to_string(kMaxScale);
                return false;
            }
        } else if (name == "filter") {
            // "auto" is accepted here too and selects `ScaleFilter::Auto`, the default.
            if (text == "sharp") {
                options.filter = ScaleFilter::Sharp;
            } else if (text == "smooth") {
                options.filter = ScaleFilter::Smooth;
            } else if (text == "auto") {
                options.filter = ScaleFilter::Auto;
            } else {
                error = "--filter needs sharp or smooth";
                return false;
            }
        }
    }
    // Operands are what the platform parser left after the options, and only one game folder is
    // allowed.
    if (line.operands.size() > 1) {
        error = "more than one game folder";
        return false;
    }
    if (!line.operands.empty()) options.gameDir = line.operands.front();
    // This runs after the loop, so `--max-ms 5 --headless` passes just as `--headless --max-ms 5`
    // does.
    if (!options.headless &&
        (!options.timelinePath.empty() || sawMaxMs || options.date || options.choose ||
         !options.routeState.empty() || !options.routeStateOut.empty())) {
        error = "--timeline, --max-ms, --date, --choose, --route-state and --route-state-out "
                "need --headless";
        return false;
    }
    // `--dev` turns on `author.on`; `warpScript` and `sets` can only be non-empty after `--warp`
    // or `--set` was given.
    if (!options.author.on &&
        (!options.author.warpScript.empty() || !options.author.sets.empty())) {
        error = "--warp and --set need --dev";
        return false;
    }
    // An empty `--choose` list still counts as given here, because `choose` is set whenever
    // `--choose` parsed.
    if (!options.routeStateOut.empty() && !options.choose) {
        error = "--route-state-out needs --choose";
        return false;
    }
    return true;
}

} // namespace velmira
