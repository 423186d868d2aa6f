// A fuzz target's scratch folder, for the files it writes for every input: in memory where
// the system has a tmpfs (/dev/shm), since a disk's file system writes back each file
// replaced (thousands of times a second); else in the temporary folder. Ends with "/";
// "./" when none can be made. The folder goes when the target exits (not when it crashes).
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <string>
#include <vector>

namespace velmira::fuzz {

// Removes the folders it holds when the program ends.
struct ScratchFolders {
    std::vector<std::string> made;
    ~ScratchFolders() {
        std::error_code ec;
        for (const std::string& folder : made)
            std::filesystem::remove_all(folder, ec);
    }
};

inline std::string scratchFolder(const char* name) {
    static ScratchFolders folders;
    std::error_code ec;
    const std::filesystem::path base = std::filesystem::is_directory("/dev/shm", ec)
                                           ? std::filesystem::path("/dev/shm")
                                           : std::filesystem::temp_directory_path(ec);
    std::string pattern = (base / (std::string(name) + "-XXXXXX")).string();
    if (::mkdtemp(pattern.data()) == nullptr) return "./";
    folders.made.push_back(pattern);
    return pattern + "/";
}

} // namespace velmira::fuzz
