/*
 * Parses a program's arguments against its option table and writes the option lines of --help.
 * find looks a name up in the two standard options before the program's table, so both parsing and
 * help handle --help and --version first. parseCommandLine fills a CommandLine whose GivenOption
 * names view the table's strings; has and value then search those entries in order.
 */
#include "platform/command_line.h"

namespace velmira::platform {

namespace {

// find checks these before every program table, so a table entry with either name is never
// reached.
constexpr CommandOption kStandard[] = {
    {"help", "", "print this help and exit"},
    {"version", "", "print the program's name and version and exit"},
};

// Where the explanations start in --help.
constexpr size_t kHelpColumn = 22;

const CommandOption* find(std::span<const CommandOption> table, std::string_view name) {
    for (const CommandOption& option : kStandard)
        if (option.name == name) return &option;
    for (const CommandOption& option : table)
        if (option.name == name) return &option;
    return nullptr;
}

void appendOption(const CommandOption& option, std::string& text) {
    std::string head = "  --";
    head += option.name;
    if (!option.value.empty()) {
        head += ' ';
        head += option.value;
    }
    text += head;
    // A long option name takes a line of its own; its explanation starts below it.
    if (head.size() + 2 > kHelpColumn) {
        text += "\n";
        head.clear();
    }
    std::string_view help = option.help;
    bool first = true;
    // first forces one pass even for an empty explanation, so each option still ends with a
    // newline; later lines get the full column of spaces.
    while (!help.empty() || first) {
        const size_t end = help.find('\n');
        const std::string_view part = help.substr(0, end);
        text += std::string(kHelpColumn - (first ? head.size() : 0), ' ');
        text += part;
        text += "\n";
        help = end == std::string_view::npos ? std::string_view() : help.substr(end + 1);
        first = false;
    }
}

} // namespace

bool CommandLine::has(std::string_view name) const {
    for (const GivenOption& o : options)
        if (o.name == name) return true;
    return false;
}

const std::string* CommandLine::value(std::string_view name) const {
    const std::string* found = nullptr;
    for (const GivenOption& o : options)
        if (o.name == name) found = &o.value;
    return found;
}

bool parseCommandLine(std::span<const CommandOption> table, std::span<const std::string> args,
                      CommandLine& line, std::string& error) {
    // The line is reset before parsing; on a failure it keeps whatever was filled before the
    // error.
    line = CommandLine{};
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg == "-" || !arg.starts_with("-")) {
            line.operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        if (arg == "-h") {
            line.help = true;
            continue;
        }
        if (!arg.starts_with("--")) {
            error = "unknown option " + arg;
            return false;
        }
        const size_t equals = arg.find('=');
        // For "--jobs=4", equals is 6 and the name is the 4 bytes "jobs"; without '=' the name
        // runs to the end.
        const std::string_view name =
            std::string_view(arg).substr(2, equals == std::string::npos ? equals : equals - 2);
        const CommandOption* option = find(table, name);
        if (option == nullptr) {
            error = "unknown option --" + std::string(name);
            return false;
        }
        // The name views the table's string, not arg, so it stays valid after args is gone.
        GivenOption given{option->name, {}};
        if (option->value.empty()) {
            if (equals != std::string::npos) {
                error = "--" + std::string(name) + " takes no value";
                return false;
            }
        } else if (equals != std::string::npos) {
            given.value = arg.substr(equals + 1);
        } else if (i + 1 < args.size()) {
            // The next argument is taken as the value whatever it holds, even "--" or another
            // option.
            given.value = args[++i];
        } else {
            error = "--" + std::string(name) + " needs a value";
            return false;
        }
        // help and version set flags on the line instead of adding entries to options.
        if (option->name == "help")
            line.help = true;
        else if (option->name == "version")
            line.version = true;
        else
            line.options.push_back(std::move(given));
    }
    return true;
}

std::string optionHelp(std::span<const CommandOption> table) {
    std::string text;
    for (const CommandOption& option : kStandard)
        appendOption(option, text);
    for (const CommandOption& option : table)
        appendOption(option, text);
    return text;
}

} // namespace velmira::platform
