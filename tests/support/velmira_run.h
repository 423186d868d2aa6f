// The velmira program of this build, run on a command line, and the report it prints.
#pragma once

#include <cstdint>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>

#include "support/run_command.h"

namespace velmira::test {

// Runs velmira with args (shell words) and keeps what it printed on standard error: the
// headless report and the trace (standard output is dropped).
inline CommandRun runVelmira(const std::string& args) {
    return runCommand(std::string(VELMIRA_BINARY_PATH) + " " + args + " 2>&1 >/dev/null");
}

// Runs velmira with args and keeps its standard output (the --choose route report).
inline CommandRun runVelmiraForOutput(const std::string& args) {
    return runCommand(std::string(VELMIRA_BINARY_PATH) + " " + args);
}

// The virtual time of the first report line ("headless N ms: ...") that contains text.
inline std::optional<uint32_t> reportedAt(const std::string& output, std::string_view text) {
    std::istringstream lines(output);
    for (std::string line; std::getline(lines, line);) {
        if (!line.starts_with("headless ") || line.find(text) == std::string::npos) continue;
        return static_cast<uint32_t>(std::stoul(line.substr(9)));
    }
    return std::nullopt;
}

} // namespace velmira::test
