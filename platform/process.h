// Running another program of the project (the explorer runs the headless engine once per
// route): the program and its arguments are passed as they are, never through a shell. And
// the scratch folder such a run of runs keeps its files in.
#pragma once

#include <string>
#include <vector>

namespace velmira::platform {

// Runs argv[0] (a path) with the arguments argv[1..], standard input empty and standard
// error dropped, and keeps what it writes on standard output in out. Returns its exit
// status, 128 + the signal when a signal ended it, or -1 when it could not be started.
int runProgram(const std::vector<std::string>& argv, std::string& out);

// Makes a scratch folder of this process in the system's temporary folder ($TMPDIR, else
// /tmp), open to this user only: `prefix`, the process id, "-" and a random part
// ("velmira-explore-4242-x1Yz9Q"). First it removes the scratch folders of that prefix
// whose process has ended (one killed before it could clean up): folders of this user
// only, never a link or what a link names. Returns the folder's path ending with "/", or
// empty when it cannot be made.
std::string makeScratchFolder(const std::string& prefix);

} // namespace velmira::platform
