// What the engine asks of the machine it runs on, besides the capabilities of a backend.
#pragma once

#include <string>

namespace velmira::platform {

struct SystemFacts {
    // The processor offers the MMX instructions (the engine's fast cross-fade formula may
    // be chosen only then; every x86-64 processor has them).
    bool hasMmx = false;
    // The processor's own name as it reports it; empty when it tells none.
    std::string processorName;
};

// The facts of this machine.
SystemFacts hostSystemFacts();

// The folder of the running executable, ending in "/"; "./" when it cannot be found.
std::string executableFolder();

// The engine's folder among the player's data: $XDG_DATA_HOME/velmira/ when that variable
// is an absolute path, else $HOME/.local/share/velmira/ (the home from the password
// database when HOME is not absolute), ending in "/"; empty when there is no home at all.
// Nothing is created.
std::string userDataFolder();

} // namespace velmira::platform
