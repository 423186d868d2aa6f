// The command line of every program: one table of options per program (or per command of
// velmira-tool) drives the parsing, the option lines of --help and the check against the
// manual pages. Options are long only: "--name value" or "--name=value" for an option with
// a value, "--name" for a flag; "--" ends the options, and a lone "-" is an operand.
// --help and --version are known to every table.
#pragma once

#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace velmira::platform {

struct CommandOption {
    std::string_view name;  // without the dashes: "save-dir"
    std::string_view value; // what the value is called in the help ("DIR"); empty: a flag
    // One or more lines of explanation (joined by '\n'), shown beside the option.
    std::string_view help;
};

struct GivenOption {
    std::string_view name; // the table's name
    std::string value;     // empty for a flag
};

struct CommandLine {
    bool help = false;
    bool version = false;
    std::vector<GivenOption> options; // in the order given
    std::vector<std::string> operands;

    bool has(std::string_view name) const;
    // The last value given for the option, or nothing.
    const std::string* value(std::string_view name) const;
};

// False with a message ("unknown option --x", "--jobs needs a value") for a command line
// the table does not allow; args start after the program's (or the command's) name.
bool parseCommandLine(std::span<const CommandOption> table, std::span<const std::string> args,
                      CommandLine& line, std::string& error);

// The option lines of --help: --help and --version, then the table's options, each with
// its explanation in a column.
std::string optionHelp(std::span<const CommandOption> table);

} // namespace velmira::platform
