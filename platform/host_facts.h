// What the engine asks of the machine it runs on, besides the capabilities of a backend.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace velmira::platform {

struct HostFacts {
    // The processor offers the MMX instructions (the engine's fast cross-fade formula may
    // be chosen only then; every x86-64 processor has them).
    bool hasMmx = false;
    // The processor's own name as it reports it; empty when it tells none.
    std::string processorName;
    // Its maker's identification ("GenuineIntel", "AuthenticAMD"); empty when it tells none.
    std::string processorVendor;
    // What the version report shows of the machine (UTF-8; empty or 0 where the system
    // does not say): the system's release name and kernel version, the physical memory
    // and the video memory.
    std::string systemName;
    uint64_t memoryBytes = 0;
    uint64_t videoMemoryBytes = 0;
    // The backend's video and audio drivers ("SDL 2.26.5 x11 / pulseaudio"), and the name
    // of its sound output ("SDL pulseaudio") for the report's line when no sound plays.
    std::string mediaBackends;
    std::string audioBackend;
    // Function keys F1..Fn the keyboard has. Linux does not tell a keyboard's count, and
    // every keyboard it drives sends F1 to F12.
    int32_t functionKeyCount = 12;
    // The left and right mouse buttons are swapped (a left-handed set-up).
    bool mouseButtonsSwapped = false;
};

// "PRETTY_NAME (kernel release)": the name from the text of an os-release file (quotes
// and escapes of its shell syntax undone), else the kernel's own name.
std::string systemNameFrom(std::string_view osRelease, std::string_view kernelName,
                           std::string_view kernelRelease);

// The facts of this machine.
HostFacts readHostFacts();

// The folder of the running executable, ending in "/"; "./" when it cannot be found.
std::string executableFolder();

// The engine's folder among the player's data: $XDG_DATA_HOME/velmira/ when that variable
// is an absolute path, else $HOME/.local/share/velmira/ (the home from the password
// database when HOME is not absolute), ending in "/"; empty when there is no home at all.
// Nothing is created.
std::string userDataFolder();

} // namespace velmira::platform
