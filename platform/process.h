// Running another program of the project (the explorer runs the headless engine once per
// route): the program and its arguments are passed as they are, never through a shell.
#pragma once

#include <string>
#include <vector>

namespace velmira::platform {

// Runs argv[0] (a path) with the arguments argv[1..], standard input empty and standard
// error dropped, and keeps what it writes on standard output in out. Returns its exit
// status, 128 + the signal when a signal ended it, or -1 when it could not be started.
int runProgram(const std::vector<std::string>& argv, std::string& out);

} // namespace velmira::platform
