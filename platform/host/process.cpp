#include "platform/process.h"

#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <optional>

namespace velmira::platform {

int runProgram(const std::vector<std::string>& argv, std::string& out) {
    out.clear();
    if (argv.empty()) return -1;
    std::vector<char*> args;
    for (const std::string& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    int pipeEnds[2];
    if (::pipe2(pipeEnds, O_CLOEXEC) != 0) return -1;
    const pid_t child = ::fork();
    if (child < 0) {
        ::close(pipeEnds[0]);
        ::close(pipeEnds[1]);
        return -1;
    }
    if (child == 0) {
        // Only async-signal-safe calls between fork and exec.
        const int nothing = ::open("/dev/null", O_RDWR);
        if (nothing >= 0) {
            ::dup2(nothing, STDIN_FILENO);
            ::dup2(nothing, STDERR_FILENO);
        }
        ::dup2(pipeEnds[1], STDOUT_FILENO);
        ::execv(args[0], args.data());
        ::_exit(127);
    }
    ::close(pipeEnds[1]);
    char buffer[4096];
    for (;;) {
        const ssize_t n = ::read(pipeEnds[0], buffer, sizeof buffer);
        if (n > 0) {
            out.append(buffer, static_cast<size_t>(n));
        } else if (n == 0 || errno != EINTR) {
            break;
        }
    }
    ::close(pipeEnds[0]);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0) {
        if (errno != EINTR) return -1;
    }
    if (WIFEXITED(status)) return WEXITSTATUS(status);
    if (WIFSIGNALED(status)) return 128 + WTERMSIG(status);
    return -1;
}

namespace {

// The process id in a scratch folder's name: prefix, digits, "-", anything.
std::optional<pid_t> scratchOwner(std::string_view name, std::string_view prefix) {
    if (!name.starts_with(prefix)) return std::nullopt;
    name.remove_prefix(prefix.size());
    const size_t dash = name.find('-');
    if (dash == 0 || dash == std::string_view::npos || dash > 9) return std::nullopt;
    pid_t pid = 0;
    for (char c : name.substr(0, dash)) {
        if (c < '0' || c > '9') return std::nullopt;
        pid = pid * 10 + (c - '0');
    }
    return pid > 0 ? std::optional<pid_t>(pid) : std::nullopt;
}

// The process runs (or runs as another user); false once it has ended. A process id used
// again by another program keeps the folder: it goes at a later sweep.
bool processRuns(pid_t pid) {
    return ::kill(pid, 0) == 0 || errno == EPERM;
}

} // namespace

std::string makeScratchFolder(const std::string& prefix) {
    std::error_code ec;
    std::string temporary = std::filesystem::temp_directory_path(ec).string();
    if (ec || temporary.empty()) return {};
    if (temporary.back() != '/') temporary += '/';

    if (DIR* listing = ::opendir(temporary.c_str())) {
        std::vector<std::string> stale;
        while (const dirent* entry = ::readdir(listing)) {
            const std::optional<pid_t> pid = scratchOwner(entry->d_name, prefix);
            if (!pid || *pid == ::getpid() || processRuns(*pid)) continue;
            struct stat folder {};
            // Not through a link, and only this user's: the temporary folder is shared.
            if (::lstat((temporary + entry->d_name).c_str(), &folder) == 0 &&
                S_ISDIR(folder.st_mode) && folder.st_uid == ::geteuid())
                stale.emplace_back(entry->d_name);
        }
        ::closedir(listing);
        // remove_all removes links inside the tree, never what they name.
        for (const std::string& name : stale)
            std::filesystem::remove_all(temporary + name, ec);
    }

    std::string pattern = temporary + prefix + std::to_string(::getpid()) + "-XXXXXX";
    if (::mkdtemp(pattern.data()) == nullptr) return {};
    return pattern + "/";
}

} // namespace velmira::platform
