// The subcommands of velmira-tool. Each lives in its own file and is listed once in the
// table of velmira_tool.cpp. A command gets the arguments after its name and returns the
// process exit status.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "platform/command_line.h"
#include "platform/fonts.h"

namespace velmira::tool {

inline constexpr int kExitOk = 0;
inline constexpr int kExitFailure = 1; // the work could not be done
inline constexpr int kExitUsage = 2;   // the command line was wrong

// A command's options (its table in velmira_tool.cpp) and operands.
using Args = platform::CommandLine;

// An option's value the command cannot take: says which, and what it takes, on standard
// error ("velmira-tool explore: --jobs 0: a number of runs from 1 to 256"), and returns
// kExitUsage (the usage follows).
int badValue(std::string_view command, std::string_view option, std::string_view value,
             std::string_view wanted);

// A UTF-8 text as a JSON string, quotes included.
std::string jsonString(std::string_view text);

// The machine's font engine, as the game's window would lay text out with it; made by the
// program's entry at first use.
platform::FontEngine& toolFonts();

int runPack(const Args& args);
int runList(const Args& args);
int runUnpack(const Args& args);
int runLint(const Args& args);
int runSaveInfo(const Args& args);
int runExplore(const Args& args);
int runNew(const Args& args);

} // namespace velmira::tool
