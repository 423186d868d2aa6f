/*
 * Reads facts about the host machine: whether the processor reports MMX and what brand name it
 * gives, both through the CPUID instruction on x86 builds only, the folder of the running
 * executable from /proc/self/exe, and the engine's per-user data folder from XDG_DATA_HOME, HOME
 * or the password database. The three functions share no state and can be called in any order.
 */
#include "platform/system_facts.h"

#include <pwd.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>

namespace velmira::platform {

SystemFacts hostSystemFacts() {
    SystemFacts facts;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1 reports MMX in bit 23 of EDX; on other architectures hasMmx keeps its default.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) facts.hasMmx = (edx & (1u << 23)) != 0;
    // The brand string: 48 bytes in leaves 0x80000002-4, padded with spaces and NULs.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
        char brand[49] = {};
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned r[4] = {};
            __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
            std::memcpy(brand + 16 * leaf, r, 16);
        }
        // The zero-filled 49th byte ends the string, and the string also stops at any NUL padding
        // inside the 48 bytes.
        std::string name(brand);
        const size_t first = name.find_first_not_of(' ');
        const size_t last = name.find_last_not_of(' ');
        // Leading and trailing spaces are trimmed; a name of only spaces gives an empty string.
        facts.processorName =
            first == std::string::npos ? "" : name.substr(first, last - first + 1);
    }
#endif
    return facts;
}

std::string executableFolder() {
    char path[4096];
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    // readlink does not add a terminating NUL, so its count n sets the string's length.
    if (n <= 0) return "./";
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    // The slash is kept: "/usr/games/velmira" gives "/usr/games/".
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

std::string userDataFolder() {
    // An unset or relative value is passed over, as the XDG rules require.
    const auto absolute = [](const char* path) { return path && path[0] == '/'; };
    if (const char* data = std::getenv("XDG_DATA_HOME"); absolute(data))
        return std::string(data) + "/velmira/";
    std::string home;
    if (const char* variable = std::getenv("HOME"); absolute(variable)) {
        home = variable;
    } else if (const passwd* entry = ::getpwuid(::getuid()); entry && absolute(entry->pw_dir)) {
        home = entry->pw_dir;
    }
    if (home.empty()) return {};
    return home + "/.local/share/velmira/";
}

} // namespace velmira::platform
