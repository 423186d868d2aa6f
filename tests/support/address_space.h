// Runs a piece of a test where memory may grow only a little: in a fresh copy of the test
// program (gtest's "threadsafe" death test runs the test again, from its start, in a new
// process), the address space is limited (RLIMIT_AS) to what that process holds plus a
// headroom, so every larger allocation fails there as on a full machine. A fresh process,
// because one forked from a long test run has freed blocks in its heap that would serve
// allocations without asking for address space. The piece's result is the exit code:
// 0 passes; an exception that left it is 126, an allocation failure that crashed the
// program a signal.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <string>

namespace velmira::test {

// Sanitizer builds reserve terabytes of address space for their shadow memory and abort
// on a failed allocation, so the limit means nothing there.
#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kAddressSpaceLimitWorks = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
inline constexpr bool kAddressSpaceLimitWorks = false;
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif
#else
inline constexpr bool kAddressSpaceLimitWorks = true;
#endif

// The process's address space now, in bytes (VmSize).
inline uint64_t addressSpaceInUse() {
    unsigned long long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    return pages * static_cast<uint64_t>(::sysconf(_SC_PAGESIZE));
}

// In the death test's process: runs the piece under the limit, then removes `folder` (the
// copy of the test's files this process made) and exits with the piece's result.
[[noreturn]] inline void exitWithinHeadroom(uint64_t headroom, const std::function<int()>& piece,
                                            const std::string& folder) {
    rlimit limit{addressSpaceInUse() + headroom, RLIM_INFINITY};
    int result = 125;
    if (::setrlimit(RLIMIT_AS, &limit) == 0) {
        result = 126;
        try {
            result = piece();
        } catch (...) {
        }
    }
    limit.rlim_cur = RLIM_INFINITY;
    ::setrlimit(RLIMIT_AS, &limit);
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    std::fflush(nullptr);
    ::_exit(result);
}

} // namespace velmira::test

// Expects piece (a callable returning int) to return 0 with only `headroom` more bytes of
// address space; `folder` is the test's temporary folder.
#define EXPECT_PIECE_WITHIN_HEADROOM(headroom, piece, folder)                                      \
    do {                                                                                           \
        GTEST_FLAG_SET(death_test_style, "threadsafe");                                            \
        EXPECT_EXIT(::velmira::test::exitWithinHeadroom(headroom, piece, folder),                  \
                    ::testing::ExitedWithCode(0), "");                                             \
    } while (0)
