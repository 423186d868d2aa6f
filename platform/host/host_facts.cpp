/*
 * Gathers facts about the machine into HostFacts: processor vendor, brand and MMX support from
 * CPUID on x86, a system name from os-release and uname, and total memory from sysinfo. It also
 * finds the running executable's folder through /proc/self/exe, and a per-user data folder from
 * XDG_DATA_HOME, HOME or the password database. systemNameFrom takes the os-release text as a
 * parameter and reads no file itself; readHostFacts reads the file with smallFile and passes the
 * text in.
 */
#include "platform/host_facts.h"

#include <pwd.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <unistd.h>

#if defined(__i386__) || defined(__x86_64__)
#include <cpuid.h>
#endif

#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>

namespace velmira::platform {
namespace {

// The value of a shell-style assignment: unquoted, 'single' or "double" quoted (where a
// backslash escapes the next character).
std::string shellValue(std::string_view text) {
    std::string out;
    // The open quote character, or 0 outside quotes; an unmatched quote runs to the end of the
    // text. Example: "A \"B\"" gives A "B", while 'a\b' keeps its backslash and gives a\b.
    char quote = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (quote == 0 && (c == '"' || c == '\'')) {
            quote = c;
        } else if (c == quote) {
            quote = 0;
        } else if (c == '\\' && quote != '\'' && i + 1 < text.size()) {
            out += text[++i];
        } else {
            out += c;
        }
    }
    return out;
}

// The first 64 KiB of a small system file; empty when it cannot be read.
std::string smallFile(const char* path) {
    std::ifstream in(path, std::ios::binary);
    std::string text;
    if (!in) return text;
    // Reads at most 64 KiB in one go; gcount then trims the buffer to what was really read, so a
    // shorter file gives exactly its bytes.
    text.resize(64 * 1024);
    in.read(text.data(), static_cast<std::streamsize>(text.size()));
    text.resize(static_cast<size_t>(in.gcount()));
    return text;
}

} // namespace

std::string systemNameFrom(std::string_view osRelease, std::string_view kernelName,
                           std::string_view kernelRelease) {
    std::string name;
    while (!osRelease.empty()) {
        const size_t eol = osRelease.find('\n');
        std::string_view line = osRelease.substr(0, eol);
        // The last line may have no newline: npos then empties the view and ends the loop.
        osRelease.remove_prefix(eol == std::string_view::npos ? osRelease.size() : eol + 1);
        if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
        // A later PRETTY_NAME line replaces an earlier one; the 12 skips the key and its equals
        // sign.
        if (line.starts_with("PRETTY_NAME=")) name = shellValue(line.substr(12));
    }
    // Example: PRETTY_NAME="Some OS" with release 6.1 gives Some OS (6.1); with no PRETTY_NAME and
    // kernel Linux it gives Linux (6.1); an empty release returns the name alone.
    if (name.empty()) name = kernelName;
    if (kernelRelease.empty()) return name;
    return name.empty() ? std::string(kernelRelease)
                        : name + " (" + std::string(kernelRelease) + ")";
}

HostFacts readHostFacts() {
    HostFacts facts;
#if defined(__i386__) || defined(__x86_64__)
    unsigned eax = 0, ebx = 0, ecx = 0, edx = 0;
    // Leaf 1 reports MMX in EDX bit 23; when the leaf cannot be read, hasMmx keeps its default.
    if (__get_cpuid(1, &eax, &ebx, &ecx, &edx)) facts.hasMmx = (edx & (1u << 23)) != 0;
    // The brand string: 48 bytes in leaves 0x80000002-4, padded with spaces and NULs.
    if (__get_cpuid_max(0x80000000u, nullptr) >= 0x80000004u) {
        char brand[49] = {};
        // Each leaf fills 16 bytes from EAX, EBX, ECX and EDX in turn. The 49th byte stays zero,
        // so the string below ends there even when all 48 bytes are used.
        for (unsigned leaf = 0; leaf < 3; ++leaf) {
            unsigned r[4] = {};
            __get_cpuid(0x80000002u + leaf, &r[0], &r[1], &r[2], &r[3]);
            std::memcpy(brand + 16 * leaf, r, 16);
        }
        std::string name(brand);
        // Leading and trailing spaces are cut; a brand made only of spaces gives an empty name.
        const size_t first = name.find_first_not_of(' ');
        const size_t last = name.find_last_not_of(' ');
        facts.processorName =
            first == std::string::npos ? "" : name.substr(first, last - first + 1);
    }
    // The vendor: twelve characters in EBX, EDX, ECX of leaf 0.
    if (__get_cpuid(0, &eax, &ebx, &ecx, &edx)) {
        char vendor[13] = {};
        std::memcpy(vendor, &ebx, 4);
        std::memcpy(vendor + 4, &edx, 4);
        std::memcpy(vendor + 8, &ecx, 4);
        // The zeroed thirteenth byte ends the twelve characters.
        facts.processorVendor = vendor;
    }
#endif
    utsname kernel{};
    // When uname fails, both kernel strings are passed empty, so only the os-release name can be
    // used.
    const bool haveKernel = ::uname(&kernel) == 0;
    std::string osRelease = smallFile("/etc/os-release");
    if (osRelease.empty()) osRelease = smallFile("/usr/lib/os-release");
    facts.systemName = systemNameFrom(osRelease, haveKernel ? kernel.sysname : "",
                                      haveKernel ? kernel.release : "");
    struct sysinfo memory {};
    if (::sysinfo(&memory) == 0)
        facts.memoryBytes = static_cast<uint64_t>(memory.totalram) * memory.mem_unit;
    // The video memory: Linux has no one answer for every driver; it stays unknown.
    return facts;
}

std::string executableFolder() {
    char path[4096];
    // readlink adds no NUL terminator, so n gives the length. Failure falls back to ./, and
    // /opt/a/bin/game gives /opt/a/bin/.
    const ssize_t n = ::readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0) return "./";
    const std::string full(path, static_cast<size_t>(n));
    const size_t slash = full.rfind('/');
    return slash == std::string::npos ? "./" : full.substr(0, slash + 1);
}

std::string userDataFolder() {
    const auto absolute = [](const char* path) { return path && path[0] == '/'; };
    // Unset or relative values are skipped, as with HOME below. Every result ends in a slash; an
    // empty string means no folder was found.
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
