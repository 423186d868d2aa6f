#include "resource/game_folder.h"

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <fstream>
#include <system_error>

#include "resource/archive.h"
#include "resource/sjis.h"
#include "resource/trace.h"

namespace velmira {
namespace {

namespace fs = std::filesystem;

// Why the archive at path cannot be mounted, as the end of a sentence; empty when it can.
std::string whyArchiveIsUnusable(const std::string& path) {
    {
        std::ifstream file(path, std::ios::binary);
        if (!file) return "cannot be read (" + std::generic_category().message(errno) + ")";
    }
    ArchiveDirectory directory;
    if (!readArchiveDirectory(path, directory)) return "is not a game archive";
    return {};
}

// "cannot be read (Permission denied)" for an error other than a missing file; empty
// for none or a missing file.
std::string unreadable(const std::error_code& ec) {
    if (!ec || ec == std::errc::no_such_file_or_directory) return {};
    return "cannot be read (" + ec.message() + ")";
}

// Where the configuration is read from, as the engine reads it: first with system.dat
// alone (the window's size, title and identity), then with every archive mounted.
std::string configurationProblem(const std::string& dataFolder) {
    Trace quiet;
    ArchiveIndex index(dataFolder, quiet);
    index.mountSystemDat();
    MemberStamp stamp;
    if (index.stamp("config", "config.txt", stamp)) return {};
    index.mountAll();
    const MemberLocation where = index.locate("config", "config.txt");
    if (where.kind == MemberLocation::Kind::Member)
        return "has its configuration (config\\config.txt) in data/" + where.entry->archiveName +
               ", which is mounted only after the window is made from data/system.dat: pack "
               "config\\ into system.dat";
    return "has no configuration: no archive holds config\\config.txt, so the game runs with "
           "the default settings (640 x 480)";
}

} // namespace

GameFolderCheck checkGameFolder(const std::string& gameFolder) {
    GameFolderCheck check;
    const std::string data = gameFolder + "data";
    std::error_code ec;
    if (!fs::is_directory(gameFolder.empty() ? std::string(".") : gameFolder, ec)) {
        check.problem = unreadable(ec);
        if (check.problem.empty()) check.problem = "holds no game: there is no such folder";
        return check;
    }
    // A folder the player may not enter (mode 000) cannot tell whether data/ is there.
    if (!fs::is_directory(data, ec)) {
        check.problem = unreadable(ec);
        if (check.problem.empty()) check.problem = "holds no game: it has no data/ folder";
        return check;
    }
    fs::directory_iterator it(data, ec);
    if (ec) {
        check.problem = "holds no game: its data/ folder " + unreadable(ec);
        return check;
    }
    std::vector<std::string> archives;
    for (const fs::directory_iterator end; it != end; it.increment(ec)) {
        if (ec) break;
        const std::string name = it->path().filename().string();
        // As the archive index mounts them: regular files (or links to them) named *.dat.
        if (name.size() >= 4 && sjis::endsWithIgnoringCase(name, ".dat") && it->is_regular_file(ec))
            archives.push_back(name);
    }
    std::sort(archives.begin(), archives.end(), sjis::lessIgnoringCase);
    bool mountable = false;
    for (const std::string& name : archives) {
        const std::string why = whyArchiveIsUnusable(data + "/" + name);
        if (why.empty()) {
            mountable = true;
            check.archives.push_back("data/" + name);
        } else
            check.unusableArchives.push_back("data/" + name + " " + why);
    }
    if (mountable || fs::is_regular_file(data + "/script/start.txt", ec)) {
        check.configurationProblem = configurationProblem(data + "/");
        return check;
    }
    check.problem = archives.empty()
                        ? "holds no game: its data/ folder holds no archive (*.dat) and no "
                          "script/start.txt"
                        : "holds no game: none of its archives can be used and its data/ "
                          "folder holds no script/start.txt";
    return check;
}

} // namespace velmira
