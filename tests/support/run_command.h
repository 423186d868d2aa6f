// Runs a shell command line (a built program of the project) and keeps what it printed
// on standard output with its exit status. Redirect standard error in the command line
// ("2>&1", "2>/dev/null") as the test needs. runProgram runs one program without a shell,
// under a memory limit if asked, and says how much memory it took.
#pragma once

#include <fcntl.h>
#include <stdio.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <string>
#include <vector>

namespace velmira::test {

struct CommandRun {
    int status = -1; // exit status; -1 when the program did not exit normally
    std::string out;
};

// How many times what occurs in text (a program's output), overlapping ones counted.
inline size_t occurrences(const std::string& text, const std::string& what) {
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

inline CommandRun runCommand(const std::string& commandLine) {
    CommandRun run;
    FILE* pipe = ::popen(commandLine.c_str(), "r");
    if (pipe == nullptr) return run;
    char buffer[4096];
    size_t n;
    while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
        run.out.append(buffer, n);
    const int raw = ::pclose(pipe);
    run.status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return run;
}

struct ProgramRun {
    int status = -1;        // exit status; 128 + the signal when a signal ended the program
    std::string errors;     // what it printed on standard error (standard output is dropped)
    int64_t peakRssKiB = 0; // the most memory it held at once (the kernel's ru_maxrss)
};

// Runs a program directly (no shell between, so the memory figures are its own) with its
// address space limited to `addressSpace` bytes when that is not 0, as `ulimit -v` would.
inline ProgramRun runProgram(const std::vector<std::string>& argv, uint64_t addressSpace = 0) {
    ProgramRun run;
    int pipeFds[2];
    if (argv.empty() || ::pipe2(pipeFds, O_CLOEXEC) != 0) return run;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int devNull = ::open("/dev/null", O_WRONLY);
        ::dup2(devNull, 1);
        ::dup2(pipeFds[1], 2);
        if (addressSpace != 0) {
            const rlimit limit{addressSpace, addressSpace};
            if (::setrlimit(RLIMIT_AS, &limit) != 0) ::_exit(126);
        }
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return run;
    }
    char buffer[4096];
    ssize_t n;
    while ((n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0)
        run.errors.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    rusage usage{};
    if (::wait4(pid, &status, 0, &usage) != pid) return run;
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
    run.peakRssKiB = usage.ru_maxrss;
    return run;
}

} // namespace velmira::test
