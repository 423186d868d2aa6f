#include "resource/game_folder.h"

#include <filesystem>

#include "resource/sjis.h"

namespace velmira {

std::string whatGameFolderLacks(const std::string& gameFolder) {
    namespace fs = std::filesystem;
    const std::string data = gameFolder + "data";
    std::error_code ec;
    if (!fs::is_directory(gameFolder.empty() ? std::string(".") : gameFolder, ec))
        return "there is no such folder";
    if (!fs::is_directory(data, ec)) return "it has no data/ folder";
    fs::directory_iterator it(data, ec);
    if (ec) return "its data/ folder cannot be read";
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // As the archive index mounts them: regular files (or links to them) named *.dat.
        if (name.size() >= 4 && sjis::endsWithIgnoringCase(name, ".dat") && it->is_regular_file(ec))
            return {};
    }
    if (fs::is_regular_file(data + "/script/start.txt", ec)) return {};
    return "its data/ folder holds no archive (*.dat) and no script/start.txt";
}

} // namespace velmira
