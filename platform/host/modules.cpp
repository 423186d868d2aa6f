/*
 * Finds the program's optional shared modules, named velmira-<name>.so, and hands out raw entry
 * points from them. A module is looked for first in VELMIRA_MODULE_PATH relative to the
 * executable's folder, then in that folder itself. moduleEntry resolves each name and entry pair
 * once under a mutex and remembers the outcome: either the pointer or the failure text. Modules
 * are never closed.
 */
#include "platform/modules.h"

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <mutex>
#include <utility>

#include "platform/host_facts.h"

#ifndef VELMIRA_MODULE_PATH
#error "VELMIRA_MODULE_PATH: the module folder relative to the installed programs' folder"
#endif

namespace velmira::platform {

std::vector<std::string> moduleFolders() {
    const std::string here = executableFolder();
    const std::string installed =
        std::filesystem::path(here + VELMIRA_MODULE_PATH).lexically_normal().string();
    return {installed + "/", here};
}

std::string modulePath(std::string_view name) {
    const std::string file = "velmira-" + std::string(name) + ".so";
    for (const std::string& folder : moduleFolders())
        if (::access((folder + file).c_str(), F_OK) == 0) return folder + file;
    return {};
}

void* moduleEntry(std::string_view name, const char* entry, std::string& why) {
    struct Opened {
        void* entry = nullptr;
        std::string why;
    };
    static std::mutex mutex;
    // Failures are stored too, so a missing module is not searched for again and each caller gets
    // the same text.
    static std::map<std::string, Opened, std::less<>> opened;
    std::lock_guard lock(mutex);
    const std::string key = std::string(name) + "/" + entry;
    auto found = opened.find(key);
    // Only the first request for a key loads anything. RTLD_NOW makes unresolved symbols fail at
    // load time, and RTLD_LOCAL keeps the module's symbols out of the lookup for libraries loaded
    // later.
    if (found == opened.end()) {
        Opened result;
        const std::string path = modulePath(name);
        if (path.empty()) {
            result.why = "velmira-" + std::string(name) + ".so is not installed (looked in";
            for (const std::string& folder : moduleFolders())
                result.why += " " + folder;
            result.why += ")";
        } else if (void* module = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL)) {
            // Kept open: what it made may live until the program ends.
            result.entry = ::dlsym(module, entry);
            if (!result.entry) result.why = path + " has no " + entry;
        } else {
            const char* error = ::dlerror();
            result.why = error ? error : path + " cannot be loaded";
        }
        found = opened.emplace(key, std::move(result)).first;
    }
    // The stored text is copied out; it is empty when the entry was found.
    why = found->second.why;
    return found->second.entry;
}

} // namespace velmira::platform
